// One built world: the GPU layer, camera, the assistant's orb, the specialists' orbs with their pick
// spheres, lines and labels, the pointer handling and the frame loop. Building throws before it
// leaves anything behind when there is no room or no GPU; disposing releases everything it created.
import type { KestoState } from '../conversation/types';
import { createCamera, raySphere, START_DISTANCE } from './camera';
import { createFramePace, DRAWING_LEVELS } from './framePace';
import type { Specialist } from './catalog';
import { hsl, parseColour, toLinear, type Rgb } from './colour';
import { markStart } from '../foundation/startMarks';
import { createGpu, type Gpu, type GpuObjects } from './gpu';
import { createLabelPlacer, type LabelPlacer, type LabelSpot } from './labelPlacer';
import { createLines, LINE_PROGRAM } from './lines';
import { worldFrameDrawn } from './worldFrames';
import { createOrbs, orbGeometry, ORB_PROGRAM, ORB_UNIFORMS, POKE_SLOTS, writeOrbMatrices } from './orb';
import { createVeil, fadeUnderVeil, VEIL_PROGRAM } from './veil';
import {
  createPokeTrigger,
  isQuickClick,
  keepLabelInside,
  LABEL_BLUR_FADE,
  labelInView,
  pokeAmplitude,
  readsLevel,
  specialistPlace,
  STATE_PALETTES,
  stateMotion,
  zoomDistance,
  type FrameClock,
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
  onFirstFrame?(): void;
}

/** What a built world tells whoever keeps it running. */
export interface WorldEvents {
  contextLost(): void;
  /** The programs failed once the driver had compiled them, after the build; the world has let everything go. */
  failed(error: unknown): void;
}

export interface BuiltWorld {
  isContextLost(): boolean;
  /** Something the world shows changed: back to full pace if it idles. */
  wake(): void;
  dispose(): void;
  /** Stops and releases all but the GPU context and its canvas, which the next build takes over. */
  handOver(): Gpu;
}

export const NOT_LAID_OUT = 'mount not laid out yet';

const CLEAR_COLOUR: Rgb = [0x05 / 255, 0x06 / 255, 0x07 / 255];
const EASE = 0.04;
const LABEL_DROP = 1.35;
const PICK_SCALE = 1.3;
const MAIN_ORB = { rows: 66, radius: 2.75, size: 6.8, opacity: 1 };
const SPECIALIST_ORB = { rows: 30, radius: 0.85, size: 2.2, opacity: 0.95 };
const DIM_ORB = { rows: 24, radius: 0.62, size: 1.7, opacity: 0.55 };
type OrbShape = typeof MAIN_ORB;
const MAIN_TILT = 0.25;
const MAIN_ROLL = 0.35;
/** A voice level above this keeps the world at full pace. */
const AUDIBLE_LEVEL = 0.02;

const U = ORB_UNIFORMS;
const PROGRAMS = [ORB_PROGRAM, LINE_PROGRAM, VEIL_PROGRAM];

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
  label: HTMLElement;
  /** Half the label's size, measured once it is laid out; zero until then. */
  labelHalf: { width: number; height: number };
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
  events: WorldEvents,
  /** A context a world built before handed over: used instead of a new one. */
  handedOver?: Gpu,
): BuiltWorld {
  let width = container.clientWidth;
  let height = container.clientHeight;
  if (width === 0 || height === 0) throw new Error(NOT_LAID_OUT);

  const pixelRatio = Math.min(devicePixelRatio, 2);
  const gpu = handedOver ?? createGpu({ antialias: true, pixelRatio });
  // A driver that compiles in parallel does so while the rest is built and, if need be, over the
  // next frames; the first frame is drawn once it is done.
  gpu.compile(PROGRAMS);
  const idle = STATE_PALETTES.idle;
  const colours = specialists.map(orbColours);
  const shapes = specialists.map((specialist) => (specialist.dim === true ? DIM_ORB : SPECIALIST_ORB));
  const orb = (shape: OrbShape, colorA: Rgb, colorB: Rgb) => ({
    geometry: orbGeometry(shape.rows, shape.radius),
    look: { colorA, colorB, size: shape.size, opacity: shape.opacity },
  });
  const orbs = createOrbs(
    [
      orb(MAIN_ORB, linearHex(idle.colorA), linearHex(idle.colorB)),
      ...shapes.map((shape, index) => orb(shape, toLinear(colours[index][0]), toLinear(colours[index][1]))),
    ],
    pixelRatio,
  );
  // A plain line shows its colour as written; only the orbs' shading works in linear light.
  const lines = createLines(colours.map(([lit]) => lit));
  const veil = createVeil();

  // Everything but the veil over it blends additively without depth, so drawing order cannot change the picture.
  const upload = (objects: GpuObjects) => {
    orbs.upload(objects);
    lines.upload(objects);
    veil.upload(objects);
    objects.gl.clearColor(CLEAR_COLOUR[0], CLEAR_COLOUR[1], CLEAR_COLOUR[2], 1);
  };
  // Elsewhere the upload waits for the driver here, so that a failure ends the build, as it always did.
  let uploaded = false;
  const uploadWhenCompiled = () => {
    if (!gpu.compiled()) return false;
    gpu.replaceObjects(upload);
    markStart('world-programs');
    uploaded = true;
    return true;
  };
  uploadWhenCompiled();
  const { gl, canvas } = gpu;
  gpu.resize(width, height);
  canvas.style.display = 'block';
  labelLayer.replaceChildren();
  container.append(canvas);
  canvas.addEventListener('webglcontextlost', events.contextLost);

  const camera = createCamera(width / height, START_DISTANCE);

  // Pace: the drawing level and when the next frame comes; events that change the picture wake it.
  const pace = createFramePace();
  let drawnLevel = 0;
  let firstFrame = true;
  let frameRequest = 0;
  let idleTimer: ReturnType<typeof setTimeout> | undefined;
  const requestFrame = () => {
    idleTimer = undefined;
    frameRequest = requestAnimationFrame(frame);
  };
  const wake = () => {
    pace.wake(performance.now());
    if (idleTimer === undefined) return;
    clearTimeout(idleTimer);
    requestFrame();
  };
  // Frosted panels over the world blur it again for every frame; where frames are slow they go plain.
  let glassShown = true;
  const showGlass = (glass: boolean) => {
    glassShown = glass;
    if (glass) delete document.documentElement.dataset.worldGlass;
    else document.documentElement.dataset.worldGlass = 'off';
  };
  const drawAtLevel = (level: number) => {
    drawnLevel = level;
    const { scale, multisample } = DRAWING_LEVELS[level];
    // The first frame goes without multisampling: on a software renderer making and resolving its
    // buffer is most of that frame, which the start waits on. The next frame takes it up.
    gpu.setResolution(pixelRatio * scale, multisample && !firstFrame);
    orbs.setPixelRatio(pixelRatio * scale);
  };
  // A context handed over may have been drawing at a coarser level.
  drawAtLevel(0);

  const [main] = orbs.uniforms;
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
      label,
      labelHalf: { width: 0, height: 0 },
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
  const onMouseMove = (event: MouseEvent) => {
    toPointer(event, pointer);
    wake();
  };
  const onWheel = (event: WheelEvent) => {
    event.preventDefault();
    distance = zoomDistance(distance, event.deltaY);
    wake();
  };
  const onMouseDown = () => {
    pressedAt = performance.now();
    wake();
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
    wake();
  };
  addEventListener('resize', onResize);
  const resizeObserver = new ResizeObserver(onResize);
  resizeObserver.observe(container);

  // Frame loop state; everything the loop touches exists before the first frame. Fractions that
  // change live in typed arrays or in object fields: one written to a captured variable, or handed
  // to a function that is not inlined, would be boxed on the heap every time.
  const pokes = createPokeTrigger(POKE_SLOTS);
  const motion: StateMotion = { morphSpeed: 0, wobble: 0, pulse: 0, yawSpeed: 0 };
  const clock: FrameClock & { dt: number } = { t: 0, dt: 0, level: 0 };
  const times = new Float64Array(3);
  const START = 0;
  const MORPH = 1;
  const YAW = 2;
  const mainRotation = new Float64Array([MAIN_TILT, 0, MAIN_ROLL]);
  const cameraTarget = new Float64Array(3);
  // Asked for less motion: the orbs stay in their places, the camera holds still and the main orb
  // turns slowly without being poked.
  const calm = window.matchMedia?.('(prefers-reduced-motion: reduce)').matches === true;
  const drift = calm ? 0 : 1;
  const turn = calm ? 0.3 : 1;
  const anchor = new Float64Array(3);
  const spot: LabelSpot = { x: 0, y: 0, opacity: 0 };
  let labelsShown = true;

  // The main orb: state colours, motion, pokes and turn.
  const stepMain = (state: KestoState) => {
    const { t, dt, level } = clock;
    main[U.uTime] = t;
    stateMotion(state, clock, motion);
    times[MORPH] += dt * motion.morphSpeed;
    main[U.uMT] = times[MORPH];
    const target = stateColours[state];
    for (let channel = 0; channel < 3; channel++) {
      main[U.uColorA + channel] += (target.a[channel] - main[U.uColorA + channel]) * EASE;
      main[U.uColorB + channel] += (target.b[channel] - main[U.uColorB + channel]) * EASE;
    }
    main[U.uLevel] = level;
    const slot = calm ? -1 : pokes.step(clock);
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
    times[YAW] += dt * turn * motion.yawSpeed;
    mainRotation[0] = MAIN_TILT + 0.04 * Math.sin(0.1 * t);
    mainRotation[1] = times[YAW];
  };

  // One specialist: drift, turn, focus, line and label.
  const stepSpecialist = (member: SpecialistInWorld, index: number, isActive: boolean) => {
    const { t } = clock;
    const { base, phase, position, uniforms } = member;
    uniforms[U.uTime] = t + phase;
    uniforms[U.uMT] = times[MORPH] + phase;
    position[0] = base[0] + drift * 0.25 * Math.sin(0.25 * t + phase);
    position[1] = base[1] + drift * 0.2 * Math.cos(0.2 * t + phase);
    member.rotation[1] += turn * 0.0015;
    const blur = Math.min(1, Math.abs(position[2]) / 7);
    uniforms[U.uBlur] = blur;
    uniforms[U.uOpacity] = (member.dim ? 0.45 : 0.9) * (1 - 0.55 * blur) + (isActive ? 0.3 : 0);
    uniforms[U.uPulse] = isActive ? 0.5 + drift * 0.5 * Math.sin(6 * t) : 0;
    lines.follow(index, position, isActive);

    anchor[0] = position[0];
    anchor[1] = position[1] - LABEL_DROP;
    anchor[2] = position[2];
    camera.project(anchor);
    spot.x = (0.5 * anchor[0] + 0.5) * width;
    spot.y = (0.5 - 0.5 * anchor[1]) * height;
    spot.opacity = labelInView(anchor, spot, width) ? 1 - LABEL_BLUR_FADE * blur : 0;
    const half = member.labelHalf;
    if (half.width === 0) {
      half.width = 0.5 * member.label.offsetWidth;
      half.height = 0.5 * member.label.offsetHeight;
    }
    keepLabelInside(spot, half, width, height);
    // Labels stand over the canvas, and so over the veil it draws: they fade as the veil would darken them.
    fadeUnderVeil(spot, width, height);
    member.placer.place(spot);
    if (isActive !== member.shownActive) {
      member.shownActive = isActive;
      member.label.classList.toggle('active', isActive);
    }
  };

  function frame(now: number) {
    if (!uploaded && !uploadOrFail()) return;
    const level = pace.frame(now);
    if (level !== drawnLevel) drawAtLevel(level);
    if (DRAWING_LEVELS[pace.level()].glass !== glassShown) showGlass(!glassShown);
    // A plain flag: Number.isNaN would box the number it is given.
    if (firstFrame) {
      markStart('world-first-callback');
      times[START] = now;
    }
    const t = (now - times[START]) / 1000;
    clock.dt = Math.min(0.1, t - clock.t);
    clock.t = t;
    const { state, active, openSpecialist, detailed } = inputs.current;
    clock.level = readsLevel(state) ? inputs.current.sampleLevel() : 0;
    if (clock.level > AUDIBLE_LEVEL) pace.wake(now);
    stepMain(state);

    if (detailed !== labelsShown) {
      labelsShown = detailed;
      labelLayer.classList.toggle('hidden', !detailed);
    }
    for (let index = 0; index < members.length; index++) {
      const member = members[index];
      stepSpecialist(member, index, active.has(member.id) || openSpecialist === member.id);
    }

    cameraTarget[0] = drift * (0.6 * pointer[0] + 0.3 * Math.sin(0.05 * t));
    cameraTarget[1] = drift * (0.35 * pointer[1] + 0.2 * Math.cos(0.04 * t));
    cameraTarget[2] = distance;
    camera.follow(cameraTarget);

    writeOrbMatrices(main, camera.view, ORIGIN, mainRotation);
    for (let index = 0; index < members.length; index++) {
      const { position, rotation, uniforms } = members[index];
      writeOrbMatrices(uniforms, camera.view, position, rotation);
    }
    gpu.beginFrame();
    gl.clear(gl.COLOR_BUFFER_BIT);
    orbs.draw(camera.projection);
    lines.draw(camera.viewProjection);
    veil.draw();
    gpu.endFrame();
    worldFrameDrawn(now);
    if (firstFrame) {
      firstFrame = false;
      document.documentElement.dataset.worldVeil = 'drawn';
      drawAtLevel(drawnLevel);
      markStart('world-first-frame');
      inputs.current.onFirstFrame?.();
    }
    const delay = pace.delay();
    if (delay === 0) frameRequest = requestAnimationFrame(frame);
    else idleTimer = setTimeout(requestFrame, delay);
  }
  /** Whether the programs are in, asking again next frame while the driver compiles them. */
  function uploadOrFail(): boolean {
    try {
      if (uploadWhenCompiled()) return true;
      frameRequest = requestAnimationFrame(frame);
    } catch (error) {
      stop();
      events.failed(error);
    }
    return false;
  }
  frameRequest = requestAnimationFrame(frame);

  return {
    isContextLost: () => gpu.isContextLost(),
    wake,
    dispose() {
      stop();
      gpu.dispose();
    },
    handOver() {
      stop();
      return gpu;
    },
  };

  function stop() {
    cancelAnimationFrame(frameRequest);
    clearTimeout(idleTimer);
    showGlass(true);
    delete document.documentElement.dataset.worldVeil;
    resizeObserver.disconnect();
    removeEventListener('resize', onResize);
    container.removeEventListener('mousemove', onMouseMove);
    container.removeEventListener('wheel', onWheel);
    container.removeEventListener('mousedown', onMouseDown);
    container.removeEventListener('mouseup', onMouseUp);
    canvas.removeEventListener('webglcontextlost', events.contextLost);
    for (const member of members) member.label.remove();
  }
}

const ORIGIN = new Float64Array(3);
