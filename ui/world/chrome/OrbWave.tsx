import { useEffect, useRef } from 'preact/hooks';
import type { KestoState } from '../../conversation/types';
import { drawWave, fitToDisplay } from './orbWave';

/** Redraws every display frame; the wave's clock starts again whenever the state changes. */
export function OrbWave({ state }: { state: KestoState }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const surface = canvas.current;
    const context = surface?.getContext('2d');
    if (!surface || !context) return;
    const started = performance.now();
    let frame = 0;
    const draw = (now: number) => {
      fitToDisplay(surface);
      drawWave(context, surface.width, surface.height, Math.max(0, now - started) / 1000, state);
      frame = requestAnimationFrame(draw);
    };
    frame = requestAnimationFrame(draw);
    return () => cancelAnimationFrame(frame);
  }, [state]);
  return <canvas ref={canvas} class="orb-wave" />;
}
