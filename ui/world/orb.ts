// The orb: a sphere of points drawn as lit glass beads. One construction serves the assistant's
// orb and every specialist's; all motion comes from the uniforms the world writes each frame.
// Every orb of a world shares one program and one uniform buffer, in which each has a slot.
import { mat4 } from 'gl-matrix';
import type { Rgb } from './colour';
import { blendAdditively, type GpuObjects, type ProgramSource } from './gpu';

export const POKE_SLOTS = 4;
/** A poke start this far in the past keeps a slot silent. */
export const INACTIVE_POKE_START = -9;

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

/** The orb's points and their random numbers, one each, fixed after construction. */
export interface OrbGeometry {
  positions: Float32Array;
  rands: Float32Array;
}

export function orbGeometry(rows: number, radius: number, random: () => number = Math.random): OrbGeometry {
  const positions = orbPositions(rows, radius);
  const rands = new Float32Array(positions.length / 3);
  for (let i = 0; i < rands.length; i++) rands[i] = random();
  return { positions, rands };
}

/** Where each uniform sits in an orb's block, in floats (std140 layout of the block below). */
export const ORB_UNIFORMS = {
  modelViewMatrix: 0,
  /** Three columns, each padded to four floats. */
  normalMatrix: 16,
  uPoke: 28,
  /** One amplitude per four floats. */
  uPokeAmp: 44,
  uColorA: 60,
  uTime: 63,
  uColorB: 64,
  uMT: 67,
  uSize: 68,
  uPR: 69,
  uWobble: 70,
  uBlur: 71,
  uPulse: 72,
  uLevel: 73,
  uOpacity: 74,
} as const;
type OrbUniform = keyof typeof ORB_UNIFORMS;

// No GPU may ask for a coarser slot alignment than 256 bytes, so slots this far apart always bind.
const SLOT_FLOATS = 128;
const BLOCK_BINDING = 0;

const ORB_BLOCK = /* glsl */ `
layout(std140) uniform Orb {
  mat4 modelViewMatrix;
  mat3 normalMatrix;
  vec4 uPoke[4];
  float uPokeAmp[4];
  vec3 uColorA;
  float uTime;
  vec3 uColorB;
  float uMT;
  float uSize;
  float uPR;
  float uWobble;
  float uBlur;
  float uPulse;
  float uLevel;
  float uOpacity;
};
`;

// Written out because the built-in smoothstep may reject e0 > e1, which the bead edge needs.
const SMOOTH_STEP = /* glsl */ `
float smoothStep(float e0, float e1, float x) {
  float t = clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}
`;

// What both stages share (the uniform block, what the vertex stage hands on, the smooth step),
// declared once so the two cannot drift apart.
const stageInterface = (direction: 'out' | 'in') => `
${ORB_BLOCK}
${direction} float vRim;
${direction} float vDepth;
${direction} float vRand;
${direction} float vLit;
${SMOOTH_STEP}`;

export const ORB_VERTEX_SHADER = /* glsl */ `#version 300 es
uniform mat4 projectionMatrix;

layout(location = 0) in vec3 position;
layout(location = 1) in float aRand;
${stageInterface('out')}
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

export const ORB_FRAGMENT_SHADER = /* glsl */ `#version 300 es
precision highp float;
${stageInterface('in')}
out vec4 fragColor;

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
  fragColor = vec4(col * tw, min(1.0, alpha));
}
`;

export const ORB_PROGRAM: ProgramSource = { name: 'orb', vertex: ORB_VERTEX_SHADER, fragment: ORB_FRAGMENT_SHADER };

/** How an orb looks before the world moves it; colours in linear light. */
export interface OrbLook {
  colorA: Rgb;
  colorB: Rgb;
  size: number;
  opacity: number;
}

/** The starting value of every uniform the orb's block holds, apart from its matrices. */
function writeInitialUniforms(uniforms: Float32Array, look: OrbLook, pixelRatio: number): void {
  const u = ORB_UNIFORMS;
  for (let slot = 0; slot < POKE_SLOTS; slot++) {
    uniforms.set([0, 1, 0, INACTIVE_POKE_START], u.uPoke + 4 * slot);
    uniforms[u.uPokeAmp + 4 * slot] = 0;
  }
  uniforms.set(look.colorA, u.uColorA);
  uniforms.set(look.colorB, u.uColorB);
  uniforms[u.uTime] = 0;
  uniforms[u.uMT] = 0;
  uniforms[u.uSize] = look.size;
  uniforms[u.uPR] = pixelRatio;
  uniforms[u.uWobble] = 1;
  uniforms[u.uBlur] = 0;
  uniforms[u.uPulse] = 0;
  uniforms[u.uLevel] = 0;
  uniforms[u.uOpacity] = look.opacity;
}

export interface Orbs {
  /** Each orb's slot, laid out as ORB_UNIFORMS; written between frames, sent by `draw`. */
  readonly uniforms: readonly Float32Array[];
  /** Makes the program, the uniform buffer and each orb's points on the GPU; sets additive blending. */
  upload(objects: GpuObjects): void;
  /** Canvas pixels per CSS pixel, which point sizes follow. */
  setPixelRatio(pixelRatio: number): void;
  draw(projection: Float32Array): void;
}

export function createOrbs(orbs: readonly { geometry: OrbGeometry; look: OrbLook }[], pixelRatio: number): Orbs {
  const slots = new Float32Array(SLOT_FLOATS * Math.max(1, orbs.length));
  const uniforms = orbs.map((orb, index) => {
    const slot = slots.subarray(SLOT_FLOATS * index, SLOT_FLOATS * (index + 1));
    writeInitialUniforms(slot, orb.look, pixelRatio);
    return slot;
  });
  const counts = orbs.map((orb) => orb.geometry.rands.length);
  let gl: WebGL2RenderingContext;
  let program: WebGLProgram;
  let projectionAt: WebGLUniformLocation | null;
  let buffer: WebGLBuffer;
  let blockBytes = 0;
  let vertexArrays: WebGLVertexArrayObject[] = [];

  return {
    uniforms,
    upload(objects) {
      gl = objects.gl;
      program = objects.program(ORB_PROGRAM);
      blockBytes = checkedBlockSize(gl, program);
      gl.uniformBlockBinding(program, gl.getUniformBlockIndex(program, 'Orb'), BLOCK_BINDING);
      projectionAt = gl.getUniformLocation(program, 'projectionMatrix');
      buffer = objects.buffer(gl.UNIFORM_BUFFER, slots.byteLength, gl.DYNAMIC_DRAW);
      vertexArrays = orbs.map(({ geometry }) => {
        const vertexArray = objects.vertexArray();
        objects.buffer(gl.ARRAY_BUFFER, geometry.positions, gl.STATIC_DRAW);
        gl.enableVertexAttribArray(0);
        gl.vertexAttribPointer(0, 3, gl.FLOAT, false, 0, 0);
        objects.buffer(gl.ARRAY_BUFFER, geometry.rands, gl.STATIC_DRAW);
        gl.enableVertexAttribArray(1);
        gl.vertexAttribPointer(1, 1, gl.FLOAT, false, 0, 0);
        return vertexArray;
      });
      gl.bindVertexArray(null);
      blendAdditively(gl);
    },
    setPixelRatio(pixelRatio) {
      for (const slot of uniforms) slot[ORB_UNIFORMS.uPR] = pixelRatio;
    },
    draw(projection) {
      gl.useProgram(program);
      gl.uniformMatrix4fv(projectionAt, false, projection);
      gl.bindBuffer(gl.UNIFORM_BUFFER, buffer);
      gl.bufferSubData(gl.UNIFORM_BUFFER, 0, slots);
      for (let i = 0; i < vertexArrays.length; i++) {
        gl.bindBufferRange(gl.UNIFORM_BUFFER, BLOCK_BINDING, buffer, 4 * SLOT_FLOATS * i, blockBytes);
        gl.bindVertexArray(vertexArrays[i]);
        gl.drawArrays(gl.POINTS, 0, counts[i]);
      }
      gl.bindVertexArray(null);
    },
  };
}

const model = new Float64Array(16);
const modelView = new Float64Array(16);

/**
 * Writes the model-view and normal matrices of an orb at `position`, turned by the `rotation`
 * angles applied as Rx·Ry·Rz, seen through `view`, a view that only turns and moves (a look-at). Arrays only: numbers passed one by one to a
 * function that is not inlined are boxed, 33 of them a frame for the rotation calls alone.
 */
export function writeOrbMatrices(
  uniforms: Float32Array,
  view: ArrayLike<number>,
  position: ArrayLike<number>,
  rotation: ArrayLike<number>,
): void {
  const a = Math.cos(rotation[0]);
  const b = Math.sin(rotation[0]);
  const c = Math.cos(rotation[1]);
  const d = Math.sin(rotation[1]);
  const e = Math.cos(rotation[2]);
  const f = Math.sin(rotation[2]);
  model[0] = c * e;
  model[1] = a * f + b * e * d;
  model[2] = b * f - a * e * d;
  model[4] = -c * f;
  model[5] = a * e - b * f * d;
  model[6] = b * e + a * f * d;
  model[8] = d;
  model[9] = -b * c;
  model[10] = a * c;
  model[12] = position[0];
  model[13] = position[1];
  model[14] = position[2];
  model[15] = 1;
  mat4.multiply(modelView, view as Float64Array, model);
  for (let i = 0; i < 16; i++) uniforms[ORB_UNIFORMS.modelViewMatrix + i] = modelView[i];
  // Turning and moving only, so the inverse transpose of the model-view's 3×3 part is that part itself.
  // Each column of a 3×3 matrix fills four floats in the block.
  for (let column = 0; column < 3; column++) {
    for (let row = 0; row < 3; row++) uniforms[ORB_UNIFORMS.normalMatrix + 4 * column + row] = modelView[4 * column + row];
  }
}

// The offsets above are written by hand; a block that the driver laid out differently would
// silently scramble every uniform, so the linked program is asked once.
function checkedBlockSize(gl: WebGL2RenderingContext, program: WebGLProgram): number {
  const block = gl.getUniformBlockIndex(program, 'Orb');
  const indices = gl.getActiveUniformBlockParameter(program, block, gl.UNIFORM_BLOCK_ACTIVE_UNIFORM_INDICES) as Uint32Array;
  const offsets = gl.getActiveUniforms(program, [...indices], gl.UNIFORM_OFFSET) as number[];
  indices.forEach((index, i) => {
    const name = gl.getActiveUniform(program, index)!.name.replace(/\[0\]$/, '') as OrbUniform;
    if (offsets[i] !== 4 * ORB_UNIFORMS[name]) {
      throw new Error(`orb: ${name} sits at byte ${offsets[i]} of the uniform block, not ${4 * ORB_UNIFORMS[name]}`);
    }
  });
  const size = gl.getActiveUniformBlockParameter(program, block, gl.UNIFORM_BLOCK_DATA_SIZE) as number;
  if (size > 4 * SLOT_FLOATS) throw new Error(`orb: the uniform block takes ${size} bytes`);
  return size;
}
