// One built world: the GPU layer, camera, the assistant's orb, the specialists' orbs with their pick
// spheres, lines and labels, the pointer handling and the frame loop. Building throws before it
// leaves anything behind when there is no room or no GPU; disposing releases everything it created.
import { mat4 } from 'gl-matrix';
import type { KestoState } from '../conversation/types';
import { createCamera, raySphere } from './camera';
import type { Specialist } from './catalog';
import { hsl, parseColour, toLinear, type Rgb } from './colour';
import { createGpu } from './gpu';
import { createLabelPlacer, type LabelPlacer } from './labelPlacer';
import { createLines } from './lines';
import { createOrbs, orbGeometry, ORB_UNIFORMS, POKE_SLOTS, writeOrbMatrices } from './orb';
import {
  createPokeTrigger,
  isQuickClick,
  labelOpacity,
  pokeAmplitude,
  readsLevel,
  specialistPlace,
  STATE_PALETTES,
  stateMotion,
  zoomDistance,
  type StateMotion,
} from './worldMotion';

/** What the main screen hands the world; replaced between frames, read at the start of each. */
export interface WorldInputs {
  state: KestoState;
  /** Specialists at work; lit lines, brighter orbs, highlighted labels. */
  active: ReadonlySet<string>;
  /** Counts as active too. */
  openSpecialist: string | undefined;
  /** Detailed view shows the labels; simple view fades them out. */
  detailed: boolean;
  /** A quick click on an orb or label gives its id; on empty space, undefined. */
  onFocus(id: string | undefined): void;
  /** Smoothed voice level 0…1; called once per frame except while thinking. */
  sampleLevel(): number;
}

export interface BuiltWorld {
  isContextLost(): boolean;
  dispose(): void;
}

export const NOT_LAID_OUT = 'mount not laid out yet';
/** A User Timing mark set when a built world has drawn its first frame. */
export const FIRST_FRAME_MARK = 'world-first-frame';

const CLEAR_COLOUR: Rgb = [0x05 / 255, 0x06 / 255, 0x07 / 255];
const START_DISTANCE = 11;
const EASE = 0.04;
const LABEL_DROP = 1.35;
const PICK_SCALE = 1.3;
const MAIN_ORB = { rows: 66, radius: 2.75, size: 6.8, opacity: 1 };
const SPECIALIST_ORB = { rows: 30, radius: 0.85, size: 2.2, opacity: 0.95 };
const DIM_ORB = { rows: 24, radius: 0.62, size: 1.7, opacity: 0.55 };
const MAIN_TILT = 0.25;
const MAIN_ROLL = 0.35;

const U = ORB_UNIFORMS;

interface SpecialistInWorld {
  id: string;
  base: readonly [number, number, number];
  dim: boolean;
  phase: number;
  pickRadius: number;
  /** Where the orb is now; its pick sphere is always here too. */
  position: Float64Array;
  rotation: Float64Array;
  uniforms: Float32Array;
  lineOpacity: number;
  label: HTMLElement;
  placer: LabelPlacer;
  shownActive: boolean;
}

const paletteColours = (palette: readonly [string, string] | undefined) => {
  const lit = palette && parseColour(palette[0]);
  const shadow = palette && parseColour(palette[1]);
  return lit && shadow ? ([lit, shadow] as const) : undefined;
};

/** Lit and shadow colour as written (sRGB); a palette that cannot be read counts as none. */
function orbColours(specialist: Specialist): readonly [Rgb, Rgb] {
  return paletteColours(specialist.palette) ?? [hsl(specialist.hue, 0.9, 0.66), hsl(specialist.hue, 0.7, 0.14)];
}

const linearHex = (css: string) => toLinear(parseColour(css)!);

export function buildWorld(
  container: HTMLElement,
  labelLayer: HTMLElement,
  specialists: readonly Specialist[],
  inputs: { readonly current: WorldInputs },
  onContextLost: () => void,
): BuiltWorld {
  let width = container.clientWidth;
  let height = container.clientHeight;
  if (width === 0 || height === 0) throw new Error(NOT_LAID_OUT);

  const pixelRatio = Math.min(devicePixelRatio, 2);
  const idle = STATE_PALETTES.idle;
  const colours = specialists.map(orbColours);
  const shapes = specialists.map((specialist) => (specialist.dim === true ? DIM_ORB : SPECIALIST_ORB));
  const orbs = createOrbs(
    [
      { shape: MAIN_ORB, colorA: linearHex(idle.colorA), colorB: linearHex(idle.colorB) },
      ...shapes.map((shape, index) => ({ shape, colorA: toLinear(colours[index][0]), colorB: toLinear(colours[index][1]) })),
    ].map(({ shape, colorA, colorB }) => ({
      geometry: orbGeometry(shape.rows, shape.radius),
      look: { colorA, colorB, size: shape.size, opacity: shape.opacity },
    })),
    pixelRatio,
  );
  // A plain line shows its colour as written; only the orbs' shading works in linear light.
  const lines = createLines(colours.map(([lit]) => lit));

  // Everything blends additively without depth, so drawing order cannot change the picture.
  const gpu = createGpu({ antialias: true, pixelRatio }, (objects) => {
    orbs.upload(objects);
    lines.upload(objects);
    objects.gl.clearColor(CLEAR_COLOUR[0], CLEAR_COLOUR[1], CLEAR_COLOUR[2], 1);
  });
  const { gl, canvas } = gpu;
  gpu.resize(width, height);
  canvas.style.display = 'block';
  labelLayer.replaceChildren();
  container.append(canvas);
  canvas.addEventListener('webglcontextlost', onContextLost);

  const camera = createCamera(width / height, START_DISTANCE);

  const [mainUniforms] = orbs.uniforms;
  const stateColours = Object.fromEntries(
    Object.entries(STATE_PALETTES).map(([state, palette]) => [state, { a: linearHex(palette.colorA), b: linearHex(palette.colorB) }]),
  ) as Record<KestoState, { a: Rgb; b: Rgb }>;

  const members = specialists.map((specialist, index): SpecialistInWorld => {
    const dim = specialist.dim === true;
    const base = specialistPlace(index, dim);
    const label = document.createElement('div');
    label.className = dim ? 'wlabel dim' : 'wlabel';
    label.textContent = specialist.name;
    label.addEventListener('click', () => inputs.current.onFocus(specialist.id));
    labelLayer.append(label);
    return {
      id: specialist.id,
      base,
      dim,
      phase: 1.7 * index,
      pickRadius: PICK_SCALE * shapes[index].radius,
      position: new Float64Array(base),
      rotation: new Float64Array([Math.random(), Math.random() * 3, Math.random()]),
      uniforms: orbs.uniforms[index + 1],
      lineOpacity: 0,
      label,
      placer: createLabelPlacer(label),
      shownActive: false,
    };
  });

  // Pointer: drift, zoom and quick clicks.
  const pointer = new Float64Array(2);
  let distance = START_DISTANCE;
  let pressedAt = 0;
  const toPointer = (event: MouseEvent, out: Float64Array) => {
    const rect = container.getBoundingClientRect();
    out[0] = ((event.clientX - rect.left) / rect.width) * 2 - 1;
    out[1] = -(((event.clientY - rect.top) / rect.height) * 2 - 1);
  };
  const onMouseMove = (event: MouseEvent) => toPointer(event, pointer);
  const onWheel = (event: WheelEvent) => {
    event.preventDefault();
    distance = zoomDistance(distance, event.deltaY);
  };
  const onMouseDown = () => {
    pressedAt = performance.now();
  };
  const clickAt = new Float64Array(2);
  const rayOrigin = new Float64Array(3);
  const rayDirection = new Float64Array(3);
  const onMouseUp = (event: MouseEvent) => {
    if (!isQuickClick(pressedAt, performance.now())) return;
    toPointer(event, clickAt);
    camera.ray(clickAt[0], clickAt[1], rayOrigin, rayDirection);
    let nearest: string | undefined;
    let nearestDistance = Infinity;
    for (const member of members) {
      const hit = raySphere(rayOrigin, rayDirection, member.position, member.pickRadius);
      if (hit < nearestDistance) {
        nearestDistance = hit;
        nearest = member.id;
      }
    }
    inputs.current.onFocus(nearest);
  };
  container.addEventListener('mousemove', onMouseMove);
  container.addEventListener('wheel', onWheel, { passive: false });
  container.addEventListener('mousedown', onMouseDown);
  container.addEventListener('mouseup', onMouseUp);

  const onResize = () => {
    const w = container.clientWidth;
    const h = container.clientHeight;
    if (w === 0 || h === 0) return;
    width = w;
    height = h;
    gpu.resize(w, h);
    camera.setAspect(w / h);
  };
  addEventListener('resize', onResize);
  const resizeObserver = new ResizeObserver(onResize);
  resizeObserver.observe(container);

  // Frame loop state; everything the loop touches exists before the first frame. Changing
  // numbers live in typed arrays: a number kept in a closure variable is boxed on every write.
  const pokes = createPokeTrigger(POKE_SLOTS);
  const motion: StateMotion = { morphSpeed: 0, wobble: 0, pulse: 0, yawSpeed: 0 };
  const anchor = new Float64Array(3);
  const model = new Float64Array(16);
  const modelView = new Float64Array(16);
  const clock = new Float64Array(4);
  const START = 0;
  const PREVIOUS = 1;
  const MORPH = 2;
  const YAW = 3;
  clock[START] = Number.NaN;
  let labelsShown = true;
  let drawn = false;
  let frameRequest = 0;

  const frame = (now: number) => {
    if (Number.isNaN(clock[START])) clock[START] = now;
    const t = (now - clock[START]) / 1000;
    const dt = Math.min(0.1, t - clock[PREVIOUS]);
    clock[PREVIOUS] = t;
    const { state, active, openSpecialist, detailed } = inputs.current;

    const main = mainUniforms;
    main[U.uTime] = t;
    const level = readsLevel(state) ? inputs.current.sampleLevel() : 0;
    stateMotion(state, level, t, motion);
    clock[MORPH] += dt * motion.morphSpeed;
    const morphTime = clock[MORPH];
    main[U.uMT] = morphTime;
    const target = stateColours[state];
    for (let channel = 0; channel < 3; channel++) {
      main[U.uColorA + channel] += (target.a[channel] - main[U.uColorA + channel]) * EASE;
      main[U.uColorB + channel] += (target.b[channel] - main[U.uColorB + channel]) * EASE;
    }
    main[U.uLevel] = level;
    const slot = pokes.step(level, t);
    if (slot >= 0) {
      const x = Math.random() * 2 - 1;
      const y = Math.random() * 2 - 1;
      const z = Math.random() * 2 - 1;
      const length = Math.hypot(x, y, z) || 1;
      const at = U.uPoke + 4 * slot;
      main[at] = x / length;
      main[at + 1] = y / length;
      main[at + 2] = z / length;
      main[at + 3] = t;
      main[U.uPokeAmp + 4 * slot] = pokeAmplitude(level);
    }
    main[U.uPulse] = motion.pulse;
    main[U.uWobble] = motion.wobble;
    clock[YAW] += dt * motion.yawSpeed;

    if (detailed !== labelsShown) {
      labelsShown = detailed;
      labelLayer.classList.toggle('hidden', !detailed);
    }
    for (let index = 0; index < members.length; index++) {
      const member = members[index];
      const { base, phase, position, uniforms } = member;
      uniforms[U.uTime] = t + phase;
      uniforms[U.uMT] = morphTime + phase;
      position[0] = base[0] + 0.25 * Math.sin(0.25 * t + phase);
      position[1] = base[1] + 0.2 * Math.cos(0.2 * t + phase);
      member.rotation[1] += 0.0015;
      const isActive = active.has(member.id) || openSpecialist === member.id;
      const blur = Math.min(1, Math.abs(position[2]) / 7);
      uniforms[U.uBlur] = blur;
      uniforms[U.uOpacity] = (member.dim ? 0.45 : 0.9) * (1 - 0.55 * blur) + (isActive ? 0.3 : 0);
      uniforms[U.uPulse] = isActive ? 0.5 + 0.5 * Math.sin(6 * t) : 0;

      member.lineOpacity += ((isActive ? 0.5 : 0) - member.lineOpacity) * 0.1;
      lines.set(index, position[0], position[1], position[2], member.lineOpacity);

      camera.project(anchor, position[0], position[1] - LABEL_DROP, position[2]);
      const screenX = (0.5 * anchor[0] + 0.5) * width;
      const screenY = (0.5 - 0.5 * anchor[1]) * height;
      member.placer.place(screenX, screenY, labelOpacity(anchor[2], screenX, width, blur));
      if (isActive !== member.shownActive) {
        member.shownActive = isActive;
        member.label.classList.toggle('active', isActive);
      }
    }

    camera.follow(
      0.6 * pointer[0] + 0.3 * Math.sin(0.05 * t),
      0.35 * pointer[1] + 0.2 * Math.cos(0.04 * t),
      distance,
    );

    placeModel(model, ORIGIN, MAIN_TILT + 0.04 * Math.sin(0.1 * t), clock[YAW], MAIN_ROLL);
    writeOrbMatrices(main, mat4.multiply(modelView, camera.view, model));
    for (let index = 0; index < members.length; index++) {
      const { position, rotation, uniforms } = members[index];
      placeModel(model, position, rotation[0], rotation[1], rotation[2]);
      writeOrbMatrices(uniforms, mat4.multiply(modelView, camera.view, model));
    }

    gl.clear(gl.COLOR_BUFFER_BIT);
    orbs.draw(camera.projection);
    lines.draw(camera.viewProjection);
    if (!drawn) {
      drawn = true;
      performance.mark(FIRST_FRAME_MARK);
    }
    frameRequest = requestAnimationFrame(frame);
  };
  frameRequest = requestAnimationFrame(frame);

  return {
    isContextLost: () => gpu.isContextLost(),
    dispose() {
      cancelAnimationFrame(frameRequest);
      resizeObserver.disconnect();
      removeEventListener('resize', onResize);
      container.removeEventListener('mousemove', onMouseMove);
      container.removeEventListener('wheel', onWheel);
      container.removeEventListener('mousedown', onMouseDown);
      container.removeEventListener('mouseup', onMouseUp);
      canvas.removeEventListener('webglcontextlost', onContextLost);
      for (const member of members) member.label.remove();
      gpu.dispose();
      canvas.remove();
    },
  };
}

const ORIGIN = new Float64Array(3);

/** Translation, then rotation by the angles applied as Rx·Ry·Rz. */
function placeModel(out: Float64Array, position: ArrayLike<number>, x: number, y: number, z: number) {
  mat4.fromTranslation(out, position as Float64Array);
  mat4.rotateX(out, out, x);
  mat4.rotateY(out, out, y);
  mat4.rotateZ(out, out, z);
}
