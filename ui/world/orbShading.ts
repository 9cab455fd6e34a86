// The orb's shading worked out on the CPU, line for line with the shaders in orb.ts, so tests can
// hold the GPU's output against the mathematics. Plain numbers only: no graphics library here.

export type Vec3 = readonly [number, number, number];
export type Vec4 = readonly [number, number, number, number];
/** Column-major 4×4 and 3×3 matrices, as GPU uniforms are laid out. */
export type Mat4 = readonly number[];
export type Mat3 = readonly number[];

export interface ShadingUniforms {
  uTime: number;
  uMT: number;
  uPoke: readonly Vec4[];
  uPokeAmp: readonly number[];
  uSize: number;
  uPR: number;
  uWobble: number;
  uBlur: number;
  uPulse: number;
  uLevel: number;
  uOpacity: number;
  uColorA: Vec3;
  uColorB: Vec3;
}

export interface Camera {
  modelView: Mat4;
  normalMatrix: Mat3;
  projection: Mat4;
}

export interface VertexResult {
  /** Point size before perspective: what the orb's uniforms and facing make of uSize. */
  baseSize: number;
  /** Point diameter in pixels. */
  pointSize: number;
  clip: Vec4;
  rim: number;
  depth: number;
  rand: number;
  lit: number;
}

export const EPS = 0.0001;

const dot = (a: Vec3, b: Vec3) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
const scale = (a: Vec3, s: number): Vec3 => [a[0] * s, a[1] * s, a[2] * s];
const add = (a: Vec3, b: Vec3): Vec3 => [a[0] + b[0], a[1] + b[1], a[2] + b[2]];
const normalize = (a: Vec3): Vec3 => scale(a, 1 / Math.hypot(a[0], a[1], a[2]));
const cross = (a: Vec3, b: Vec3): Vec3 => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
const clamp = (x: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, x));
const positive = (x: number) => (x > 0 ? x : 0);
const mix = (a: number, b: number, t: number) => a + (b - a) * t;
const mix3 = (a: Vec3, b: Vec3, t: number): Vec3 => [mix(a[0], b[0], t), mix(a[1], b[1], t), mix(a[2], b[2], t)];
const WHITE: Vec3 = [1, 1, 1];

/** Also defined for e0 > e1, where it falls from 1 to 0. */
export function smoothStep(e0: number, e1: number, x: number): number {
  const t = clamp((x - e0) / (e1 - e0), 0, 1);
  return t * t * (3 - 2 * t);
}

function mat4Vec4(m: Mat4, v: Vec4): Vec4 {
  const out = [0, 0, 0, 0];
  for (let row = 0; row < 4; row++) {
    out[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3];
  }
  return out as unknown as Vec4;
}

function mat3Vec3(m: Mat3, v: Vec3): Vec3 {
  return [
    m[0] * v[0] + m[3] * v[1] + m[6] * v[2],
    m[1] * v[0] + m[4] * v[1] + m[7] * v[2],
    m[2] * v[0] + m[5] * v[1] + m[8] * v[2],
  ];
}

/** The summed spring of all poke slots at direction n. */
export function pokeDisplacement(n: Vec3, u: Pick<ShadingUniforms, 'uTime' | 'uPoke' | 'uPokeAmp'>): number {
  let poke = 0;
  u.uPoke.forEach((slot, i) => {
    const age = u.uTime - slot[3];
    if (!(age > 0 && age < 2.2)) return;
    const env = Math.exp(-2.9 * age) * Math.sin(9.5 * age);
    const dir = normalize(add([slot[0], slot[1], slot[2]], [EPS, EPS, EPS]));
    poke += positive(dot(n, dir)) ** 2.8 * env * u.uPokeAmp[i];
  });
  return poke;
}

export function vertexStage(position: Vec3, aRand: number, u: ShadingUniforms, camera: Camera): VertexResult {
  const n = normalize(position);
  const M = u.uMT;
  const morph =
    0.55 * Math.sin(0.57 * M + 2.0 * n[1] + 1.3 * n[0]) +
    0.35 * Math.sin(0.42 * M - 2.4 * n[2] + 1.1 * n[1]) +
    0.25 * Math.sin(0.72 * M + 1.7 * n[0] - 1.4 * n[2]);
  const bdir = normalize([Math.sin(0.29 * M), 0.75 * Math.sin(0.21 * M + 1.7), Math.cos(0.25 * M)]);
  const bulge = positive(dot(n, bdir)) ** 1.5;
  const bdir2 = normalize([Math.cos(0.19 * M + 2.4), 0.7 * Math.sin(0.26 * M - 0.8), Math.sin(0.23 * M + 1.1)]);
  const bulge2 = 0.7 * positive(dot(n, bdir2)) ** 2.0;
  const poke = pokeDisplacement(n, u);
  const calm = 1 - 0.55 * u.uLevel;
  const f1 = Math.sin(6.0 * n[1] + 0.5 * M) + Math.sin(4.0 * n[0] - 0.35 * M + 2.5 * n[2]);
  const tg1 = normalize(add(cross(n, [0, 1, 0]), [EPS, EPS, EPS]));
  const live = u.uWobble * (0.055 + 0.42 * u.uLevel);
  const k =
    1 + 0.06 * u.uWobble * morph * calm + live * (bulge + bulge2) + 0.34 * poke + 0.04 * u.uPulse + 0.05 * u.uLevel;
  const displaced = add(scale(position, k), scale(tg1, f1 * 0.02 * u.uWobble * calm));

  const mv = mat4Vec4(camera.modelView, [displaced[0], displaced[1], displaced[2], 1]);
  const vn = normalize(mat3Vec3(camera.normalMatrix, n));
  const viewDir = normalize([-mv[0], -mv[1], -mv[2]]);
  const facing = dot(vn, viewDir);
  const rim = 1 - clamp(facing, 0, 1);
  const lit = clamp(0.5 * dot(vn, normalize([-0.65, -0.45, 0.6])) + 0.5, 0, 1);

  const twinkle = 0.8 + 0.2 * Math.sin(2.5 * u.uTime + 40 * aRand);
  const depthSize = mix(0.45, 1.0, smoothStep(-0.25, 0.45, facing));
  const sz =
    u.uSize * u.uPR * (1 + 1.2 * u.uBlur) * twinkle * depthSize * (0.7 + 0.35 * rim + 0.45 * lit) * (1 + 0.55 * u.uLevel);
  return {
    baseSize: sz,
    pointSize: (sz * 10) / -mv[2],
    clip: mat4Vec4(camera.projection, mv),
    rim,
    depth: facing,
    rand: aRand,
    lit,
  };
}

/**
 * The bead's colour and alpha at sprite coordinate (sx, sy), y growing downward; undefined where
 * the pixel is discarded.
 */
export function fragmentStage(
  v: Pick<VertexResult, 'rim' | 'depth' | 'rand' | 'lit'>,
  sx: number,
  sy: number,
  u: ShadingUniforms,
): Vec4 | undefined {
  const cx = sx - 0.5;
  const cy = sy - 0.5;
  const d2 = 4 * (cx * cx + cy * cy);
  if (d2 > 1) return undefined;
  const h = Math.max(1 - d2, 0.0001);
  const sn = normalize([2 * cx, -2 * cy, Math.sqrt(h)]);
  const diff = positive(dot(sn, normalize([-0.42, 0.52, 0.74])));
  const spec = diff ** 26;
  const bead = smoothStep(1.0, 0.55 + 0.35 * u.uBlur, d2);
  const glow = 0.3 * smoothStep(1.0, 0.0, d2);

  const g = clamp(0.12 + 1.3 * v.lit + 0.35 * v.rim, 0, 1);
  let col = mix3(u.uColorB, u.uColorA, g);
  col = scale(col, (0.42 + 1.15 * diff) * (0.22 + 1.45 * v.lit));
  col = add(col, scale(mix3(u.uColorA, WHITE, 0.5), spec * (1.3 + 1.4 * v.lit)));
  col = add(col, scale(u.uColorA, 0.3 * v.rim));
  col = mix3(col, WHITE, 0.18 * v.lit * v.lit);
  col = scale(col, 1.95 * (1 + 0.85 * u.uLevel));

  const back = smoothStep(-0.55, 0.25, v.depth);
  const alpha = (0.95 * bead + 0.55 * glow) * u.uOpacity * mix(0.3, 1.0, back) * (1 + 0.3 * u.uLevel);
  const tw = 0.88 + 0.12 * Math.sin(3.0 * u.uTime + 60 * v.rand);
  return [col[0] * tw, col[1] * tw, col[2] * tw, Math.min(1, alpha)];
}
