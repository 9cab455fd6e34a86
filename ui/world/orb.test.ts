import { describe, expect, it } from 'vitest';
import { AdditiveBlending } from 'three';
import {
  createOrb,
  linearColour,
  linearHsl,
  orbPointCount,
  ORB_FRAGMENT_SHADER,
  ORB_VERTEX_SHADER,
  rowPointCount,
} from './orb';

describe('orb geometry', () => {
  it.each([
    [66, 5548],
    [30, 1146],
    [24, 730],
  ])('%i rows give %i points', (rows, points) => {
    expect(orbPointCount(rows)).toBe(points);
    const orb = createOrb({ rows, radius: 1, colorA: linearColour('#fff'), colorB: linearColour('#000'), size: 1, opacity: 1 });
    expect(orb.geometry.getAttribute('position').count).toBe(points);
    expect(orb.geometry.getAttribute('aRand').count).toBe(points);
  });

  it('keeps six points on the rows next to the poles', () => {
    expect(rowPointCount(66, 1)).toBe(6);
    expect(rowPointCount(66, 65)).toBe(6);
    expect(rowPointCount(4, 1)).toBe(6);
    expect(rowPointCount(66, 33)).toBe(132);
  });

  it('puts every point on the sphere, odd rows shifted by half a step', () => {
    const orb = createOrb({ rows: 8, radius: 2.5, colorA: linearColour('#fff'), colorB: linearColour('#000'), size: 1, opacity: 1 });
    const pos = orb.geometry.getAttribute('position');
    for (let i = 0; i < pos.count; i++) {
      expect(Math.hypot(pos.getX(i), pos.getY(i), pos.getZ(i))).toBeCloseTo(2.5, 5);
    }
    // Row 1 is odd: its first point sits at longitude π / p instead of 0.
    const p1 = rowPointCount(8, 1);
    expect(Math.atan2(pos.getZ(0), pos.getX(0))).toBeCloseTo(Math.PI / p1, 5);
    expect(Math.atan2(pos.getZ(p1), pos.getX(p1))).toBeCloseTo(0, 5);
    const rand = orb.geometry.getAttribute('aRand').array as Float32Array;
    expect(rand.every((r) => r >= 0 && r < 1)).toBe(true);
    expect(new Set(rand).size).toBeGreaterThan(pos.count / 2);
  });
});

describe('orb material', () => {
  const orb = createOrb({
    rows: 24,
    radius: 0.62,
    colorA: linearColour('#7FE3A7'),
    colorB: linearColour('#0E2A1A'),
    size: 1.7,
    opacity: 0.55,
  });
  const { material } = orb;

  it('blends additively with source alpha, without depth writes', () => {
    expect(orb.isPoints).toBe(true);
    expect(material.transparent).toBe(true);
    expect(material.depthWrite).toBe(false);
    expect(material.depthTest).toBe(true);
    expect(material.blending).toBe(AdditiveBlending);
    expect(material.premultipliedAlpha).toBe(false);
  });

  it('starts with every uniform at its initial value', () => {
    const u = material.uniforms;
    expect(u.uTime.value).toBe(0);
    expect(u.uMT.value).toBe(0);
    expect(u.uPoke.value.map((v) => v.toArray())).toEqual(Array(4).fill([0, 1, 0, -9]));
    expect(u.uPokeAmp.value).toEqual([0, 0, 0, 0]);
    expect(u.uSize.value).toBe(1.7);
    expect(u.uPR.value).toBe(Math.min(devicePixelRatio, 2));
    expect(u.uWobble.value).toBe(1);
    expect([u.uBlur.value, u.uPulse.value, u.uLevel.value]).toEqual([0, 0, 0]);
    expect(u.uOpacity.value).toBe(0.55);
  });

  it('hands the shaders linear-light colours and leaves the output as it is', () => {
    const decode = (v: number) => (v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
    const { uColorA } = material.uniforms;
    expect(uColorA.value.r).toBeCloseTo(decode(0x7f / 255), 6);
    expect(uColorA.value.g).toBeCloseTo(decode(0xe3 / 255), 6);
    expect(uColorA.value.b).toBeCloseTo(decode(0xa7 / 255), 6);
    expect(linearColour('#0a0a0a').r).toBeCloseTo(10 / 255 / 12.92, 6);
    // HSL(150, 90 %, 66 %) is (0.354, 0.966, 0.660) in sRGB.
    const hsl = linearHsl(150, 0.9, 0.66);
    expect([hsl.r, hsl.g, hsl.b].map((v) => v.toFixed(5))).toEqual([0.354, 0.966, 0.66].map((v) => decode(v).toFixed(5)));
    for (const text of [ORB_VERTEX_SHADER, ORB_FRAGMENT_SHADER]) {
      expect(text).not.toMatch(/#include|smoothstep\(|LinearTosRGB|toneMapping/);
    }
  });
});
