import { describe, expect, it } from 'vitest';
import { drawGlowFrame, startGlow, type GlowSurface } from './glow';

/** Records the calls of one frame in order, with the blending in force at each fill. */
function recordingSurface() {
  const calls: string[] = [];
  const surface = {
    fillStyle: '' as unknown,
    globalCompositeOperation: 'source-over',
    clearRect: () => calls.push('clear'),
    fillRect() {
      calls.push(`fillRect ${String(surface.fillStyle)} ${surface.globalCompositeOperation}`);
    },
    beginPath: () => undefined,
    arc: (x: number, y: number, r: number) => calls.push(`arc ${x.toFixed(2)} ${y.toFixed(2)} ${r}`),
    fill() {
      calls.push(`fill ${surface.globalCompositeOperation}`);
    },
    createRadialGradient: () => ({ addColorStop: (at: number, colour: string) => calls.push(`stop ${at} ${colour}`) }),
  };
  return { surface: surface as unknown as GlowSurface & { globalCompositeOperation: string }, calls };
}

describe('glow backdrop', () => {
  it('veils the surface, then adds each moved disc with a fading gradient, and restores normal blending', () => {
    const { surface, calls } = recordingSurface();
    drawGlowFrame(surface, startGlow());
    expect(calls.slice(0, 6)).toEqual([
      'clear',
      'fillRect rgba(7, 8, 11, 0.38) source-over',
      'stop 0 rgba(94, 134, 232, 0.34)',
      'stop 1 rgba(94, 134, 232, 0)',
      'arc 80.14 70.10 120',
      'fill lighter',
    ]);
    expect(calls.filter((call) => call.startsWith('arc'))).toHaveLength(4);
    expect(surface.globalCompositeOperation).toBe('source-over');
  });

  it('turns a disc back on an axis once it has drifted 40 beyond the edge', () => {
    const discs = startGlow();
    const { surface } = recordingSurface();
    const first = discs[0];
    first.x = 460 - 0.1;
    drawGlowFrame(surface, discs);
    expect(first.stepX).toBeCloseTo(-0.14);
    expect(first.stepY).toBeCloseTo(0.1);
    first.y = -40 + 0.05;
    first.stepY = -0.1;
    drawGlowFrame(surface, discs);
    expect(first.stepY).toBeCloseTo(0.1);
  });
});
