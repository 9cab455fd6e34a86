import { describe, expect, it } from 'vitest';
import { mat3 } from 'gl-matrix';
import { createCamera } from './camera';
import { fragmentStage, pokeDisplacement, smoothStep, vertexStage, type Camera, type ShadingUniforms, type Vec3 } from './orbShading';

const base: ShadingUniforms = {
  uTime: 1.3,
  uMT: 0.8,
  uPoke: [
    [0, 1, 0, -9],
    [0, 1, 0, -9],
    [0, 1, 0, -9],
    [0, 1, 0, -9],
  ],
  uPokeAmp: [0, 0, 0, 0],
  uSize: 6.8,
  uPR: 1,
  uWobble: 1,
  uBlur: 0,
  uPulse: 0,
  uLevel: 0,
  uOpacity: 0.3,
  uColorA: [0.3, 0.8, 0.4],
  uColorB: [0.01, 0.07, 0.02],
};

// An orb at the origin seen by the world's camera: its model-view matrix is the camera's view.
function cameraAt(distance: number): Camera {
  const { view, projection } = createCamera(1, distance);
  return {
    modelView: [...view],
    normalMatrix: [...mat3.normalFromMat4(new Float64Array(9), view)],
    projection: [...projection],
  };
}

const camera = cameraAt(11);
const front: Vec3 = [0, 0, 2.75];
const back: Vec3 = [0, 0, -2.75];
const varyings = { rim: 0.2, depth: 0.7, rand: 0.37, lit: 0.6 };

describe('smooth step', () => {
  it.each([
    [0, 1, 0.5, 0.5],
    [1, 0.55, 1, 0],
    [1, 0.55, 0.55, 1],
    [1, 0.55, 0.3, 1],
    [1, 0, 0.5, 0.5],
    [-0.55, 0.25, -0.9, 0],
  ])('S(%d, %d, %d) = %d', (e0, e1, x, y) => {
    expect(smoothStep(e0, e1, x)).toBeCloseTo(y, 10);
  });
});

describe('orb shading reference', () => {
  it('at full voice level draws 1.55× larger, 1.85× brighter and 1.3× more opaque, capped at 1', () => {
    const quiet = vertexStage(front, 0.4, base, camera);
    const loud = vertexStage(front, 0.4, { ...base, uLevel: 1 }, camera);
    expect(loud.baseSize / quiet.baseSize).toBeCloseTo(1.55, 4);
    const dim = fragmentStage(varyings, 0.45, 0.5, base)!;
    const bright = fragmentStage(varyings, 0.45, 0.5, { ...base, uLevel: 1 })!;
    for (let ch = 0; ch < 3; ch++) expect(bright[ch] / dim[ch]).toBeCloseTo(1.85, 10);
    expect(bright[3] / dim[3]).toBeCloseTo(1.3, 10);
    expect(fragmentStage(varyings, 0.5, 0.5, { ...base, uLevel: 1, uOpacity: 1 })![3]).toBe(1);
  });

  it('with full blur draws 2.2× larger beads whose edge starts at d2 = 0.9', () => {
    const sharp = vertexStage(front, 0.4, base, camera);
    const blurred = vertexStage(front, 0.4, { ...base, uBlur: 1 }, camera);
    expect(blurred.pointSize / sharp.pointSize).toBeCloseTo(2.2, 10);
    // d2 = 4·c²: c = 0.47 gives d2 ≈ 0.884, inside the blurred full-strength core but past the sharp one.
    const alphaAt = (blur: number, c: number) => fragmentStage({ ...varyings, depth: 1 }, 0.5 + c, 0.5, { ...base, uBlur: blur, uOpacity: 1 })![3];
    const glowOnly = (c: number) => 0.55 * 0.3 * smoothStep(1, 0, 4 * c * c);
    expect(alphaAt(1, 0.47)).toBeCloseTo(0.95 + glowOnly(0.47), 10);
    expect(alphaAt(0, 0.47)).toBeLessThan(0.95);
    expect(alphaAt(1, Math.sqrt(0.9) / 2)).toBeCloseTo(0.95 + glowOnly(Math.sqrt(0.9) / 2), 10);
  });

  it('still draws points facing away, smaller and fainter', () => {
    const away = vertexStage(back, 0.4, base, camera);
    expect(away.depth).toBeLessThan(-0.55);
    const lowestSize = 0.45 * 6.8 * (0.8 + 0.2 * Math.sin(2.5 * 1.3 + 40 * 0.4)) * (0.7 + 0.35 * away.rim + 0.45 * away.lit);
    expect(away.baseSize).toBeCloseTo(lowestSize, 10);
    const faint = fragmentStage({ ...varyings, depth: -0.8 }, 0.5, 0.5, base)!;
    const full = fragmentStage({ ...varyings, depth: 0.25 }, 0.5, 0.5, base)!;
    expect(faint[3] / full[3]).toBeCloseTo(0.3, 10);
    expect(faint.slice(0, 3)).toEqual(full.slice(0, 3));
  });

  it('discards pixels outside the inscribed circle only', () => {
    expect(fragmentStage(varyings, 0.5, 0, base)).toBeDefined();
    expect(fragmentStage(varyings, 0.05, 0.05, base)).toBeUndefined();
  });

  describe('pokes', () => {
    const up: Vec3 = [0, 1, 0];
    const poke = (start: number, dir: Vec3 = up, uTime = 5) =>
      pokeDisplacement(up, { uTime, uPoke: [[...dir, start], [0, 1, 0, -9], [0, 1, 0, -9], [0, 1, 0, -9]], uPokeAmp: [1, 0, 0, 0] });

    it.each([
      ['age 0', 5],
      ['age 2.2', 2.8],
      ['a start in the future', 6],
      ['an old start', 1],
      ['the inactive start', -9],
    ])('%s adds nothing', (_, start) => {
      expect(poke(start)).toBe(0);
    });

    it('springs while the slot is young', () => {
      const age = 0.1;
      expect(poke(5 - age)).toBeCloseTo(Math.exp(-2.9 * age) * Math.sin(9.5 * age), 3);
    });

    it('treats a zero direction as the diagonal instead of failing', () => {
      const value = pokeDisplacement([Math.SQRT1_2, Math.SQRT1_2, 0], {
        uTime: 5,
        uPoke: [[0, 0, 0, 4.9]],
        uPokeAmp: [1],
      });
      expect(Number.isFinite(value)).toBe(true);
      expect(value).toBeGreaterThan(0);
      const result = vertexStage(front, 0.4, { ...base, uTime: 5, uPoke: [[0, 0, 0, 4.9], ...base.uPoke.slice(1)], uPokeAmp: [1, 0, 0, 0] }, camera);
      expect(Object.values(result).flat().every(Number.isFinite)).toBe(true);
    });
  });
});
