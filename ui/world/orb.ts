// The orb: a sphere of points drawn as lit glass beads. One construction serves the assistant's
// orb and every specialist's; all motion comes from the uniforms the world writes each frame.
import {
  AdditiveBlending,
  BufferGeometry,
  Color,
  Float32BufferAttribute,
  Points,
  SRGBColorSpace,
  ShaderMaterial,
  Vector4,
} from 'three';

export interface OrbOptions {
  rows: number;
  radius: number;
  /** Lit colour, linear light. */
  colorA: Color;
  /** Shadow colour, linear light. */
  colorB: Color;
  size: number;
  opacity: number;
}

export const POKE_SLOTS = 4;
/** A poke start this far in the past keeps a slot silent. */
export const INACTIVE_POKE_START = -9;

export interface OrbUniforms {
  [name: string]: { value: unknown };
  uTime: { value: number };
  uMT: { value: number };
  uPoke: { value: Vector4[] };
  uPokeAmp: { value: number[] };
  uSize: { value: number };
  uPR: { value: number };
  uWobble: { value: number };
  uBlur: { value: number };
  uPulse: { value: number };
  uLevel: { value: number };
  uOpacity: { value: number };
  uColorA: { value: Color };
  uColorB: { value: Color };
}

// Number uniforms get a shape of their own: sharing one with the object-valued uniforms would
// box every number written per frame into a fresh heap object.
// The field is declared only, so it is never undefined first, which would box it as well.
class NumberUniform {
  declare value: number;
  constructor(value: number) {
    this.value = value;
  }
}

export type Orb = Points<BufferGeometry, ShaderMaterial & { uniforms: OrbUniforms }>;

/** Colours are written in sRGB; the shaders work in linear light. */
export function linearColour(css: string): Color {
  return new Color().setStyle(css, SRGBColorSpace);
}

export function linearHsl(hueDegrees: number, saturation: number, lightness: number): Color {
  return new Color().setHSL(hueDegrees / 360, saturation, lightness, SRGBColorSpace);
}

/** Points on row d of r rows (poles excluded); rows near a pole keep at least six. */
export function rowPointCount(rows: number, row: number): number {
  const latitude = Math.PI * (row / rows - 0.5);
  return Math.max(6, Math.round(2 * rows * Math.cos(latitude)));
}

export function orbPointCount(rows: number): number {
  let count = 0;
  for (let row = 1; row < rows; row++) count += rowPointCount(rows, row);
  return count;
}

/** Sphere positions row by row; odd rows are shifted half a step so neighbours interleave. */
export function orbPositions(rows: number, radius: number): Float32Array {
  const positions = new Float32Array(orbPointCount(rows) * 3);
  let offset = 0;
  for (let row = 1; row < rows; row++) {
    const latitude = Math.PI * (row / rows - 0.5);
    const points = rowPointCount(rows, row);
    const shift = row % 2 === 1 ? Math.PI / points : 0;
    for (let g = 0; g < points; g++) {
      const longitude = (2 * Math.PI * g) / points + shift;
      positions[offset++] = radius * Math.cos(latitude) * Math.cos(longitude);
      positions[offset++] = radius * Math.sin(latitude);
      positions[offset++] = radius * Math.cos(latitude) * Math.sin(longitude);
    }
  }
  return positions;
}

// Written out because the built-in smoothstep may reject e0 > e1, which the bead edge needs.
const SMOOTH_STEP = /* glsl */ `
float smoothStep(float e0, float e1, float x) {
  float t = clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}
`;

// What the vertex stage hands the fragment stage, declared once so the two cannot drift apart.
const STAGE_INTERFACE = `
varying float vRim;
varying float vDepth;
varying float vRand;
varying float vLit;
${SMOOTH_STEP}`;

export const ORB_VERTEX_SHADER = /* glsl */ `
uniform float uTime;
uniform float uMT;
uniform vec4 uPoke[4];
uniform float uPokeAmp[4];
uniform float uSize;
uniform float uPR;
uniform float uWobble;
uniform float uBlur;
uniform float uPulse;
uniform float uLevel;

attribute float aRand;

${STAGE_INTERFACE}
void main() {
  vec3 eps3 = vec3(0.0001);
  vec3 n = normalize(position);

  float m1 = sin(0.57 * uMT + 2.0 * n.y + 1.3 * n.x);
  float m2 = sin(0.42 * uMT - 2.4 * n.z + 1.1 * n.y);
  float m3 = sin(0.72 * uMT + 1.7 * n.x - 1.4 * n.z);
  float morph = 0.55 * m1 + 0.35 * m2 + 0.25 * m3;

  vec3 bdir = normalize(vec3(sin(0.29 * uMT), 0.75 * sin(0.21 * uMT + 1.7), cos(0.25 * uMT)));
  float bulge = pow(max(dot(n, bdir), 0.0), 1.5);
  vec3 bdir2 = normalize(vec3(cos(0.19 * uMT + 2.4), 0.7 * sin(0.26 * uMT - 0.8), sin(0.23 * uMT + 1.1)));
  float bulge2 = 0.7 * pow(max(dot(n, bdir2), 0.0), 2.0);

  // A damped spring under a broad cap around each poke direction.
  float poke = 0.0;
  for (int i = 0; i < 4; i++) {
    float age = uTime - uPoke[i].w;
    if (age > 0.0 && age < 2.2) {
      float env = exp(-2.9 * age) * sin(9.5 * age);
      float cap = pow(max(dot(n, normalize(uPoke[i].xyz + eps3)), 0.0), 2.8);
      poke += cap * env * uPokeAmp[i];
    }
  }

  // A louder voice gives a cleaner sphere, not a wilder one.
  float calm = 1.0 - 0.55 * uLevel;
  float f1 = sin(6.0 * n.y + 0.5 * uMT) + sin(4.0 * n.x - 0.35 * uMT + 2.5 * n.z);
  vec3 tg1 = normalize(cross(n, vec3(0.0, 1.0, 0.0)) + eps3);
  float live = uWobble * (0.055 + 0.42 * uLevel);
  float k = 1.0 + 0.06 * uWobble * morph * calm + live * (bulge + bulge2) + 0.34 * poke
    + 0.04 * uPulse + 0.05 * uLevel;
  vec3 displaced = position * k + tg1 * f1 * 0.02 * uWobble * calm;

  vec4 mv = modelViewMatrix * vec4(displaced, 1.0);
  vec3 vn = normalize(normalMatrix * n);
  vec3 viewDir = normalize(-mv.xyz);
  float facing = dot(vn, viewDir);

  vRim = 1.0 - clamp(facing, 0.0, 1.0);
  vDepth = facing;
  vRand = aRand;
  vLit = clamp(0.5 * dot(vn, normalize(vec3(-0.65, -0.45, 0.6))) + 0.5, 0.0, 1.0);

  float twinkle = 0.8 + 0.2 * sin(2.5 * uTime + 40.0 * aRand);
  float depthSize = mix(0.45, 1.0, smoothStep(-0.25, 0.45, facing));
  float sz = uSize * uPR * (1.0 + 1.2 * uBlur) * twinkle * depthSize
    * (0.7 + 0.35 * vRim + 0.45 * vLit) * (1.0 + 0.55 * uLevel);
  gl_PointSize = sz * 10.0 / (-mv.z);
  gl_Position = projectionMatrix * mv;
}
`;

export const ORB_FRAGMENT_SHADER = /* glsl */ `
uniform float uTime;
uniform float uBlur;
uniform float uLevel;
uniform float uOpacity;
uniform vec3 uColorA;
uniform vec3 uColorB;

${STAGE_INTERFACE}
void main() {
  vec2 c = gl_PointCoord - vec2(0.5);
  float d2 = 4.0 * dot(c, c);
  if (d2 > 1.0) discard;

  float h = max(1.0 - d2, 0.0001);
  vec3 sn = normalize(vec3(2.0 * c.x, -2.0 * c.y, sqrt(h)));
  vec3 beadLight = normalize(vec3(-0.42, 0.52, 0.74));
  float diff = max(dot(sn, beadLight), 0.0);
  float spec = pow(diff, 26.0);

  float bead = smoothStep(1.0, 0.55 + 0.35 * uBlur, d2);
  float glow = 0.30 * smoothStep(1.0, 0.0, d2);

  float g = clamp(0.12 + 1.30 * vLit + 0.35 * vRim, 0.0, 1.0);
  vec3 col = mix(uColorB, uColorA, g);
  col *= (0.42 + 1.15 * diff) * (0.22 + 1.45 * vLit);
  col += spec * (1.30 + 1.40 * vLit) * mix(uColorA, vec3(1.0), 0.50);
  col += 0.30 * vRim * uColorA;
  col = mix(col, vec3(1.0), 0.18 * vLit * vLit);
  // Additive blending darkens thin beads; this brings them back, brighter with the voice.
  col *= 1.95 * (1.0 + 0.85 * uLevel);

  float back = smoothStep(-0.55, 0.25, vDepth);
  float alpha = (0.95 * bead + 0.55 * glow) * uOpacity * mix(0.30, 1.0, back);
  alpha *= 1.0 + 0.30 * uLevel;

  float tw = 0.88 + 0.12 * sin(3.0 * uTime + 60.0 * vRand);
  gl_FragColor = vec4(col * tw, min(1.0, alpha));
}
`;

export function createOrbMaterial(options: Omit<OrbOptions, 'rows' | 'radius'>): Orb['material'] {
  const uniforms: OrbUniforms = {
    uTime: new NumberUniform(0),
    uMT: new NumberUniform(0),
    uPoke: { value: Array.from({ length: POKE_SLOTS }, () => new Vector4(0, 1, 0, INACTIVE_POKE_START)) },
    uPokeAmp: { value: new Array<number>(POKE_SLOTS).fill(0) },
    uSize: new NumberUniform(options.size),
    uPR: new NumberUniform(Math.min(globalThis.devicePixelRatio ?? 1, 2)),
    uWobble: new NumberUniform(1),
    uBlur: new NumberUniform(0),
    uPulse: new NumberUniform(0),
    uLevel: new NumberUniform(0),
    uOpacity: new NumberUniform(options.opacity),
    uColorA: { value: options.colorA.clone() },
    uColorB: { value: options.colorB.clone() },
  };
  return new ShaderMaterial({
    uniforms,
    vertexShader: ORB_VERTEX_SHADER,
    fragmentShader: ORB_FRAGMENT_SHADER,
    transparent: true,
    depthWrite: false,
    blending: AdditiveBlending,
  }) as Orb['material'];
}

export function createOrb(options: OrbOptions, random: () => number = Math.random): Orb {
  const positions = orbPositions(options.rows, options.radius);
  const count = positions.length / 3;
  const rand = new Float32Array(count);
  for (let i = 0; i < count; i++) rand[i] = random();
  const geometry = new BufferGeometry();
  geometry.setAttribute('position', new Float32BufferAttribute(positions, 3));
  geometry.setAttribute('aRand', new Float32BufferAttribute(rand, 1));
  return new Points(geometry, createOrbMaterial(options)) as Orb;
}
