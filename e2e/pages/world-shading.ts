// Test page: draws single orb points into a small float target and holds every pixel against the
// CPU reference of the shading. window.compareShading() gives the worst difference per case.
import {
  BufferGeometry,
  FloatType,
  Float32BufferAttribute,
  HalfFloatType,
  Matrix3,
  PerspectiveCamera,
  Points,
  Scene,
  Vector3,
  WebGLRenderTarget,
  WebGLRenderer,
} from 'three';
import { createOrbMaterial, linearColour } from '../../ui/world/orb';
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

const idle = { uColorA: linearColour('#5FF29E'), uColorB: linearColour('#0C4A27') };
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
  uColorA: [idle.uColorA.r, idle.uColorA.g, idle.uColorA.b],
  uColorB: [idle.uColorB.r, idle.uColorB.g, idle.uColorB.b],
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
  const renderer = new WebGLRenderer({ antialias: false });
  renderer.setPixelRatio(1);
  renderer.setSize(SIZE, SIZE);
  renderer.setClearColor(0x000000, 0);
  // Additive blending into a float target needs float blending; half floats blend everywhere.
  const floatBlend = renderer.extensions.has('EXT_float_blend');
  const target = new WebGLRenderTarget(SIZE, SIZE, { type: floatBlend ? FloatType : HalfFloatType, depthBuffer: false });
  const pixels = new Float32Array(SIZE * SIZE * 4);
  const camera = new PerspectiveCamera(38, 1, 0.1, 100);
  camera.position.set(0, 0, 11);
  const results = cases.map((shadingCase) => {
    const position = normalized(shadingCase.direction);
    camera.lookAt(new Vector3(...position));
    camera.updateMatrixWorld();
    const modelView = camera.matrixWorldInverse.clone();
    const view = {
      modelView: modelView.elements,
      normalMatrix: new Matrix3().getNormalMatrix(modelView).elements,
      projection: camera.projectionMatrix.elements,
    };
    // Grow the sprite to a fixed size so each case covers plenty of pixels.
    const plain = { ...base, ...shadingCase.uniforms };
    const natural = vertexStage(position, shadingCase.aRand, plain, view);
    const uniforms = { ...plain, uSize: (plain.uSize * SPRITE_PX) / natural.pointSize };
    const vertex = vertexStage(position, shadingCase.aRand, uniforms, view);

    const material = createOrbMaterial({ colorA: idle.uColorA, colorB: idle.uColorB, size: uniforms.uSize, opacity: 1 });
    const u = material.uniforms;
    u.uTime.value = uniforms.uTime;
    u.uMT.value = uniforms.uMT;
    uniforms.uPoke.forEach((slot, i) => u.uPoke.value[i].set(...slot));
    u.uPokeAmp.value = [...uniforms.uPokeAmp];
    u.uPR.value = uniforms.uPR;
    u.uWobble.value = uniforms.uWobble;
    u.uBlur.value = uniforms.uBlur;
    u.uPulse.value = uniforms.uPulse;
    u.uLevel.value = uniforms.uLevel;
    u.uOpacity.value = uniforms.uOpacity;
    const geometry = new BufferGeometry();
    geometry.setAttribute('position', new Float32BufferAttribute(position, 3));
    geometry.setAttribute('aRand', new Float32BufferAttribute([shadingCase.aRand], 1));
    const scene = new Scene().add(new Points(geometry, material));
    renderer.setRenderTarget(target);
    renderer.render(scene, camera);
    renderer.readRenderTargetPixels(target, 0, 0, SIZE, SIZE, pixels);
    geometry.dispose();
    material.dispose();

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
  target.dispose();
  renderer.dispose();
  renderer.forceContextLoss();
  return { targetType: floatBlend ? 'float' : 'half float', results };
}

declare global {
  interface Window {
    compareShading: typeof compareShading;
  }
}
window.compareShading = compareShading;
