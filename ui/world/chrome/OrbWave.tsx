import { useEffect, useRef } from 'preact/hooks';
import type { KestoState } from '../../conversation/types';
import { drawWave } from './orbWave';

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
      surface.width = 2 * surface.clientWidth;
      surface.height = 2 * surface.clientHeight;
      drawWave(context, surface.width, surface.height, Math.max(0, now - started) / 1000, state);
      frame = requestAnimationFrame(draw);
    };
    frame = requestAnimationFrame(draw);
    return () => cancelAnimationFrame(frame);
  }, [state]);
  return <canvas ref={canvas} class="orb-wave" />;
}
