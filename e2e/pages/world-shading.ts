// Test page: draws single orb points into a small float target and holds every pixel against the
// CPU reference of the shading. window.compareShading() gives the worst difference per case.
import { mat3, mat4 } from 'gl-matrix';
import { parseColour, toLinear } from '../../ui/world/colour';
import { FIELD_OF_VIEW_DEGREES, FAR, NEAR } from '../../ui/world/camera';
import { createGpu, type GpuObjects } from '../../ui/world/gpu';
import { createOrbs, ORB_UNIFORMS as U, writeOrbMatrices } from '../../ui/world/orb';
import { fragmentStage, vertexStage, type ShadingUniforms, type Vec3 } from '../../ui/world/orbShading';

const SIZE = 64;
const SPRITE_PX = 44;
const RADIUS = 2.75;
const RASTER_SLACK_PX = 0.125;

interface ShadingCase {
  name: string;
  direction: Vec3;
  aRand: number;
  uniforms: Partial<ShadingUniforms>;
}

const idle = { uColorA: toLinear(parseColour('#5FF29E')!), uColorB: toLinear(parseColour('#0C4A27')!) };
const base: ShadingUniforms = {
  uTime: 1.9,
  uMT: 3.7,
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
  uOpacity: 1,
  ...idle,
};

const poke = (start: number, dir: Vec3): Partial<ShadingUniforms> => ({
  uPoke: [[...dir, start], ...base.uPoke.slice(1)],
  uPokeAmp: [1, 0, 0, 0],
});
const facingCamera: Vec3 = [0.3, 0.5, 0.8];

const cases: ShadingCase[] = [
  { name: 'plain', direction: facingCamera, aRand: 0.37, uniforms: {} },
  { name: 'lower left, lit side', direction: [-0.6, -0.4, 0.7], aRand: 0.81, uniforms: { uMT: 11.2, uTime: 7.3 } },
  { name: 'near the rim', direction: [0.95, 0.1, 0.2], aRand: 0.05, uniforms: { uWobble: 0.15 } },
  { name: 'uLevel = 1', direction: facingCamera, aRand: 0.37, uniforms: { uLevel: 1, uOpacity: 0.6 } },
  { name: 'uBlur = 1', direction: facingCamera, aRand: 0.37, uniforms: { uBlur: 1, uOpacity: 0.7 } },
  { name: 'facing below -0.55', direction: [0.2, -0.1, -1], aRand: 0.6, uniforms: { uPulse: 0.5 } },
  { name: 'poke age 0', direction: facingCamera, aRand: 0.37, uniforms: { ...poke(1.9, facingCamera) } },
  { name: 'poke age 2.2', direction: facingCamera, aRand: 0.37, uniforms: { uTime: 3.2, ...poke(1.0, facingCamera) } },
  { name: 'young poke', direction: facingCamera, aRand: 0.37, uniforms: { ...poke(1.75, facingCamera) } },
  { name: 'poke direction 0', direction: facingCamera, aRand: 0.37, uniforms: { ...poke(1.75, [0, 0, 0]) } },
];

function normalized([x, y, z]: Vec3): Vec3 {
  const length = Math.hypot(x, y, z);
  return [(x / length) * RADIUS, (y / length) * RADIUS, (z / length) * RADIUS];
}

interface CaseResult {
  name: string;
  compared: number;
  drawn: number;
  worst: number;
  pointSize: number;
}

function compareShading(): { targetType: string; results: CaseResult[] } {
  let objects!: GpuObjects;
  const gpu = createGpu({ antialias: false, pixelRatio: 1 });
  gpu.replaceObjects((made) => (objects = made));
  gpu.resize(SIZE, SIZE);
  const { gl } = gpu;
  // Additive blending into a float target needs float blending; half floats blend everywhere.
  gl.getExtension('EXT_color_buffer_float');
  const floatBlend = gl.getExtension('EXT_float_blend') !== null;
  const texture = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, texture);
  gl.texStorage2D(gl.TEXTURE_2D, 1, floatBlend ? gl.RGBA32F : gl.RGBA16F, SIZE, SIZE);
  const target = gl.createFramebuffer();
  gl.bindFramebuffer(gl.FRAMEBUFFER, target);
  gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
  gl.clearColor(0, 0, 0, 0);
  const pixels = new Float32Array(SIZE * SIZE * 4);
  const projection = new Float32Array(16);
  mat4.perspective(projection, (FIELD_OF_VIEW_DEGREES * Math.PI) / 180, 1, NEAR, FAR);
  const modelView = new Float64Array(16);
  const normalMatrix = new Float64Array(9);
  const results = cases.map((shadingCase) => {
    const position = normalized(shadingCase.direction);
    mat4.lookAt(modelView, [0, 0, 11], position, [0, 1, 0]);
    mat3.normalFromMat4(normalMatrix, modelView);
    const view = { modelView: [...modelView], normalMatrix: [...normalMatrix], projection: [...projection] };
    // Grow the sprite to a fixed size so each case covers plenty of pixels.
    const plain = { ...base, ...shadingCase.uniforms };
    const natural = vertexStage(position, shadingCase.aRand, plain, view);
    const uniforms = { ...plain, uSize: (plain.uSize * SPRITE_PX) / natural.pointSize };
    const vertex = vertexStage(position, shadingCase.aRand, uniforms, view);

    const orbs = createOrbs(
      [
        {
          geometry: { positions: Float32Array.from(position), rands: Float32Array.of(shadingCase.aRand) },
          look: { colorA: idle.uColorA, colorB: idle.uColorB, size: uniforms.uSize, opacity: 1 },
        },
      ],
      uniforms.uPR,
    );
    orbs.upload(objects);
    const u = orbs.uniforms[0];
    for (const name of ['uTime', 'uMT', 'uWobble', 'uBlur', 'uPulse', 'uLevel', 'uOpacity'] as const) u[U[name]] = uniforms[name];
    uniforms.uPoke.forEach((slot, i) => {
      u.set(slot, U.uPoke + 4 * i);
      u[U.uPokeAmp + 4 * i] = uniforms.uPokeAmp[i];
    });
    writeOrbMatrices(u, modelView, [0, 0, 0], [0, 0, 0]);
    gl.bindFramebuffer(gl.FRAMEBUFFER, target);
    gl.clear(gl.COLOR_BUFFER_BIT);
    orbs.draw(projection);
    gl.readPixels(0, 0, SIZE, SIZE, gl.RGBA, gl.FLOAT, pixels);

    const [cx, cy, , cw] = vertex.clip;
    const centreX = (cx / cw / 2 + 0.5) * SIZE;
    const centreY = (cy / cw / 2 + 0.5) * SIZE;
    let compared = 0;
    let drawn = 0;
    let worst = 0;
    const blended = (s: number, t: number) => {
      const fragment = s < 0 || s > 1 || t < 0 || t > 1 ? undefined : fragmentStage(vertex, s, t, uniforms);
      return fragment && [fragment[0] * fragment[3], fragment[1] * fragment[3], fragment[2] * fragment[3], fragment[3]];
    };
    for (let row = 0; row < SIZE; row++) {
      for (let column = 0; column < SIZE; column++) {
        const s = 0.5 + (column + 0.5 - centreX) / vertex.pointSize;
        const t = 0.5 - (row + 0.5 - centreY) / vertex.pointSize;
        // Rasterisers place sprites on a sub-pixel grid: the pixel may show the bead up to an
        // eighth of a pixel away from where the mathematics puts it.
        const shift = RASTER_SLACK_PX / vertex.pointSize;
        const around = [blended(s, t), blended(s - shift, t), blended(s + shift, t), blended(s, t - shift), blended(s, t + shift)];
        const covered = around.filter(Boolean).length;
        if (covered !== 0 && covered !== around.length) continue;
        const at = (row * SIZE + column) * 4;
        for (let channel = 0; channel < 4; channel++) {
          const values = around.map((value) => value?.[channel] ?? 0);
          const low = Math.min(...values);
          const high = Math.max(...values);
          const got = pixels[at + channel];
          const outside = got < low ? low - got : got > high ? got - high : 0;
          worst = Math.max(worst, outside / (1 + high));
        }
        compared++;
        if (covered) drawn++;
      }
    }
    return { name: shadingCase.name, compared, drawn, worst, pointSize: vertex.pointSize };
  });
  gl.deleteFramebuffer(target);
  gl.deleteTexture(texture);
  gpu.dispose();
  return { targetType: floatBlend ? 'float' : 'half float', results };
}

declare global {
  interface Window {
    compareShading: typeof compareShading;
  }
}
window.compareShading = compareShading;
