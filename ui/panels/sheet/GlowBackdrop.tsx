import { useEffect, useRef, useState } from 'preact/hooks';
import { useLifetime } from '../../foundation/lifetime';
import { drawGlowFrame, GLOW_FADE_AT_MS, GLOW_HEIGHT, GLOW_STOP_AT_MS, GLOW_WIDTH, startGlow } from './glow';
import './glow.css';

/** Plays once from the moment it is shown; going away stops it at once. */
export function GlowBackdrop() {
  const canvas = useRef<HTMLCanvasElement>(null);
  const lifetime = useLifetime();
  const [fading, setFading] = useState(false);

  useEffect(() => {
    const surface = canvas.current?.getContext('2d');
    if (!surface) return;
    const discs = startGlow();
    const stopDrawing = lifetime.frame(() => drawGlowFrame(surface, discs));
    lifetime.timeout(() => setFading(true), GLOW_FADE_AT_MS);
    lifetime.timeout(stopDrawing, GLOW_STOP_AT_MS);
  }, [lifetime]);

  return (
    <canvas
      ref={canvas}
      class={`glow-backdrop${fading ? ' fading' : ''}`}
      width={GLOW_WIDTH}
      height={GLOW_HEIGHT}
      aria-hidden="true"
    />
  );
}
