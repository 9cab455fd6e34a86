import { describe, expect, it } from 'vitest';
import { hsl, parseColour, toLinear } from './colour';

const decode = (v: number) => (v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);

describe('colours', () => {
  it.each([
    ['#7FE3A7', [0x7f, 0xe3, 0xa7]],
    ['#7fe3a7', [0x7f, 0xe3, 0xa7]],
    ['#0a0a0a', [10, 10, 10]],
    ['#fff', [255, 255, 255]],
    ['#1c4a2fcc', [0x1c, 0x4a, 0x2f]],
  ])('reads %s', (css, bytes) => {
    expect(parseColour(css)).toEqual(bytes.map((b) => b / 255));
  });

  it('reads nothing from a string that is no colour', () => {
    expect(parseColour('not a colour')).toBeUndefined();
    expect(parseColour('#12345')).toBeUndefined();
  });

  it('decodes sRGB into linear light channel by channel', () => {
    const [r, g, b] = toLinear(parseColour('#7FE3A7')!);
    expect(r).toBeCloseTo(decode(0x7f / 255), 10);
    expect(g).toBeCloseTo(decode(0xe3 / 255), 10);
    expect(b).toBeCloseTo(decode(0xa7 / 255), 10);
    // Below the knee the curve is a straight line.
    expect(toLinear(parseColour('#0a0a0a')!)[0]).toBeCloseTo(10 / 255 / 12.92, 10);
  });

  it.each([
    // HSL(150, 90 %, 66 %) is (0.354, 0.966, 0.660) in sRGB.
    [150, 0.9, 0.66, [0.354, 0.966, 0.66]],
    [150, 0.7, 0.14, [0.042, 0.238, 0.14]],
    [0, 1, 0.5, [1, 0, 0]],
    [240, 1, 0.25, [0, 0, 0.5]],
    [507, 0.9, 0.66, hsl(147, 0.9, 0.66)],
    [90, 0, 0.3, [0.3, 0.3, 0.3]],
  ])('HSL(%d°, %d, %d) gives %j', (hue, saturation, lightness, rgb) => {
    hsl(hue, saturation, lightness).forEach((value, i) => expect(value).toBeCloseTo(rgb[i], 3));
  });
});
