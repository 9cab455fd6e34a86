// Colours as the world's shaders take them. Records and palettes give sRGB colours; the orb's
// shading works in linear light.

export type Rgb = readonly [number, number, number];

const decode = (v: number) => (v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);

export const toLinear = (rgb: Rgb): Rgb => [decode(rgb[0]), decode(rgb[1]), decode(rgb[2])];

/** An sRGB colour from "#rgb" or "#rrggbb" (an alpha part is ignored), else from any CSS colour the browser reads. */
export function parseColour(css: string): Rgb | undefined {
  const hex = /^#([0-9a-f]{3,4}|[0-9a-f]{6}|[0-9a-f]{8})$/i.exec(css.trim())?.[1];
  if (hex) {
    const wide = hex.length <= 4 ? hex.replace(/./g, '$&$&') : hex;
    const channel = (at: number) => parseInt(wide.slice(at, at + 2), 16) / 255;
    return [channel(0), channel(2), channel(4)];
  }
  return browserColour(css);
}

// Names, rgb() and hsl() in every spelling CSS allows: the 2D canvas normalises them to hex.
let reader: CanvasRenderingContext2D | null | undefined;
function browserColour(css: string): Rgb | undefined {
  reader ??= document.createElement('canvas').getContext('2d');
  if (!reader) return undefined;
  const unset = '#010203';
  reader.fillStyle = unset;
  reader.fillStyle = css;
  const read = reader.fillStyle;
  if (read === unset && css.trim().toLowerCase() !== unset) return undefined;
  const hex = /^#[0-9a-f]{6}$/i.test(read) ? read : undefined;
  if (hex) return parseColour(hex);
  const channels = /^rgba?\((\d+), (\d+), (\d+)/.exec(read);
  return channels ? [Number(channels[1]) / 255, Number(channels[2]) / 255, Number(channels[3]) / 255] : undefined;
}

/** An sRGB colour from hue (degrees), saturation and lightness (0…1). */
export function hsl(hueDegrees: number, saturation: number, lightness: number): Rgb {
  const h = (((hueDegrees / 360) % 1) + 1) % 1;
  if (saturation === 0) return [lightness, lightness, lightness];
  const q = lightness <= 0.5 ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
  const p = 2 * lightness - q;
  const channel = (t: number) => {
    const u = t < 0 ? t + 1 : t > 1 ? t - 1 : t;
    if (u < 1 / 6) return p + (q - p) * 6 * u;
    if (u < 1 / 2) return q;
    if (u < 2 / 3) return p + (q - p) * 6 * (2 / 3 - u);
    return p;
  };
  return [channel(h + 1 / 3), channel(h), channel(h - 1 / 3)];
}
