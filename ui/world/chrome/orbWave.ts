// The assistant state drawn as a wave in the voice bar.
import type { KestoState } from '../../conversation/types';

export function waveStyle(state: KestoState) {
  const amplitude = { speaking: 0.34, listening: 0.3, thinking: 0.16, idle: 0.08, offline: 0.08 }[state];
  return {
    colour: state === 'offline' ? '#5d6470' : '#7FE3B6',
    amplitude,
    speed: state === 'thinking' ? 3 : 6,
  };
}

/** Height of the wave at x on a surface w × h, t seconds after the state began. */
function waveY(x: number, w: number, h: number, t: number, amplitude: number, speed: number): number {
  const envelope = Math.exp(-(((x - w / 2) / (0.33 * w)) ** 2));
  return h / 2 + Math.sin(0.05 * x + speed * t) * Math.sin(0.013 * x + 2 * t) * h * amplitude * envelope;
}

type Surface = Pick<HTMLCanvasElement, 'width' | 'height' | 'clientWidth' | 'clientHeight'>;

/** Gives the surface twice its displayed size; setting a size reallocates the bitmap, so only on a change. */
export function fitToDisplay(surface: Surface): void {
  const width = 2 * surface.clientWidth;
  const height = 2 * surface.clientHeight;
  if (surface.width !== width) surface.width = width;
  if (surface.height !== height) surface.height = height;
}

export function drawWave(context: CanvasRenderingContext2D, w: number, h: number, t: number, state: KestoState): void {
  const { colour, amplitude, speed } = waveStyle(state);
  context.clearRect(0, 0, w, h);
  context.strokeStyle = colour;
  context.lineWidth = 2;
  context.beginPath();
  for (let x = 0; x < w; x += 3) {
    const y = waveY(x, w, h, t, amplitude, speed);
    if (x === 0) context.moveTo(x, y);
    else context.lineTo(x, y);
  }
  context.stroke();
}
