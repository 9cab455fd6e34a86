import { describe, expect, it } from 'vitest';
import { mat3, mat4 } from 'gl-matrix';
import { createCamera } from './camera';
import {
  createOrbs,
  orbGeometry,
  orbPointCount,
  ORB_FRAGMENT_SHADER,
  ORB_UNIFORMS as U,
  ORB_VERTEX_SHADER,
  rowPointCount,
  writeOrbMatrices,
} from './orb';

describe('orb geometry', () => {
  it.each([
    [66, 5548],
    [30, 1146],
    [24, 730],
  ])('%i rows give %i points', (rows, points) => {
    expect(orbPointCount(rows)).toBe(points);
    const { positions, rands } = orbGeometry(rows, 1);
    expect(positions).toHaveLength(3 * points);
    expect(rands).toHaveLength(points);
  });

  it('keeps six points on the rows next to the poles', () => {
    expect(rowPointCount(66, 1)).toBe(6);
    expect(rowPointCount(66, 65)).toBe(6);
    expect(rowPointCount(4, 1)).toBe(6);
    expect(rowPointCount(66, 33)).toBe(132);
  });

  it('puts every point on the sphere, odd rows shifted by half a step', () => {
    const { positions: pos, rands } = orbGeometry(8, 2.5);
    for (let i = 0; i < pos.length; i += 3) {
      expect(Math.hypot(pos[i], pos[i + 1], pos[i + 2])).toBeCloseTo(2.5, 5);
    }
    // Row 1 is odd: its first point sits at longitude π / p instead of 0.
    const p1 = rowPointCount(8, 1);
    expect(Math.atan2(pos[2], pos[0])).toBeCloseTo(Math.PI / p1, 5);
    expect(Math.atan2(pos[3 * p1 + 2], pos[3 * p1])).toBeCloseTo(0, 5);
    expect(rands.every((r) => r >= 0 && r < 1)).toBe(true);
    expect(new Set(rands).size).toBeGreaterThan(rands.length / 2);
  });
});

describe('orb uniforms', () => {
  const look = { colorA: [0.2, 0.7, 0.4], colorB: [0.01, 0.03, 0.02], size: 1.7, opacity: 0.55 } as const;
  const orbs = createOrbs(
    [
      { geometry: orbGeometry(24, 0.62), look },
      { geometry: orbGeometry(30, 0.85), look: { ...look, size: 2.2 } },
    ],
    1.5,
  );

  it('starts every orb with every uniform at its initial value, each in a slot of its own', () => {
    const [u, second] = orbs.uniforms;
    const at = (offset: number, length = 1) => [...u.subarray(offset, offset + length)];
    expect([u[U.uTime], u[U.uMT]]).toEqual([0, 0]);
    for (let slot = 0; slot < 4; slot++) {
      expect(at(U.uPoke + 4 * slot, 4)).toEqual([0, 1, 0, -9]);
      expect(u[U.uPokeAmp + 4 * slot]).toBe(0);
    }
    expect(u[U.uSize]).toBeCloseTo(1.7, 6);
    expect(u[U.uPR]).toBe(1.5);
    expect(u[U.uWobble]).toBe(1);
    expect([u[U.uBlur], u[U.uPulse], u[U.uLevel]]).toEqual([0, 0, 0]);
    expect(u[U.uOpacity]).toBeCloseTo(0.55, 6);
    at(U.uColorA, 3).forEach((value, i) => expect(value).toBeCloseTo(look.colorA[i], 6));
    at(U.uColorB, 3).forEach((value, i) => expect(value).toBeCloseTo(look.colorB[i], 6));
    expect(second[U.uSize]).toBeCloseTo(2.2, 6);
    // Writing one orb's slot leaves the other's alone.
    u[U.uOpacity] = 0.9;
    expect(second[U.uOpacity]).toBeCloseTo(0.55, 6);
  });

  it('writes the model-view matrix of a placed, turned orb and its normal matrix in padded columns', () => {
    const camera = createCamera(1.5, 11);
    camera.follow([0.5, -0.2, 9]);
    const position = [-6.6, 2.4, -3];
    const rotation = [0.7, 2.1, 0.3];
    const expected = mat4.fromTranslation(new Float64Array(16), position);
    mat4.rotateX(expected, expected, rotation[0]);
    mat4.rotateY(expected, expected, rotation[1]);
    mat4.rotateZ(expected, expected, rotation[2]);
    mat4.multiply(expected, camera.view, expected);
    const normal = mat3.normalFromMat4(new Float64Array(9), expected);

    const [u] = orbs.uniforms;
    writeOrbMatrices(u, camera.view, position, rotation);
    [...expected].forEach((value, i) => expect(u[U.modelViewMatrix + i]).toBeCloseTo(value, 5));
    for (let column = 0; column < 3; column++) {
      for (let row = 0; row < 3; row++) expect(u[U.normalMatrix + 4 * column + row]).toBeCloseTo(normal[3 * column + row], 5);
    }
  });

  it('leaves the shaders output as they are: no includes, no library smoothstep, no re-encoding', () => {
    for (const text of [ORB_VERTEX_SHADER, ORB_FRAGMENT_SHADER]) {
      expect(text).not.toMatch(/#include|smoothstep\(|LinearTosRGB|toneMapping/);
    }
  });
});
