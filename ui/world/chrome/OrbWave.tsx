import { useEffect, useRef } from 'preact/hooks';
import type { KestoState } from '../../conversation/types';
import { onWorldFrame, worldIsDrawing } from '../worldFrames';
import { drawWave, fitToDisplay } from './orbWave';

/**
 * Redraws in every frame the world draws, so it idles with the world; on frames of its own while no
 * world draws. The wave's clock starts again whenever the state changes.
 */
export function OrbWave({ state }: { state: KestoState }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const surface = canvas.current;
    const context = surface?.getContext('2d');
    if (!surface || !context) return;
    const started = performance.now();
    const draw = (now: number) => {
      fitToDisplay(surface);
      drawWave(context, surface.width, surface.height, Math.max(0, now - started) / 1000, state);
    };
    const stopFollowing = onWorldFrame(draw);
    let frame = 0;
    const ownFrame = (now: number) => {
      draw(now);
      frame = worldIsDrawing(now) ? 0 : requestAnimationFrame(ownFrame);
    };
    const lookForWorld = () => {
      if (frame === 0 && !worldIsDrawing(performance.now())) frame = requestAnimationFrame(ownFrame);
    };
    lookForWorld();
    const looking = setInterval(lookForWorld, 1000);
    return () => {
      stopFollowing();
      clearInterval(looking);
      cancelAnimationFrame(frame);
    };
  }, [state]);
  return <canvas ref={canvas} class="orb-wave" />;
}
