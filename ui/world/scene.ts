// One built world: renderer, camera, the assistant's orb, the specialists' orbs with their pick
// spheres, lines and labels, the pointer handling and the frame loop. Building throws before it
// creates anything when there is no room or no GPU; disposing releases everything it created.
import {
  AdditiveBlending,
  BufferGeometry,
  Color,
  Float32BufferAttribute,
  Line,
  LineBasicMaterial,
  Mesh,
  MeshBasicMaterial,
  PerspectiveCamera,
  Raycaster,
  Scene,
  SphereGeometry,
  Vector2,
  Vector3,
  WebGLRenderer,
} from 'three';
import type { KestoState } from '../conversation/types';
import type { Specialist } from './catalog';
import { createLabelPlacer, type LabelPlacer } from './labelPlacer';
import { createOrb, linearColour, linearHsl, POKE_SLOTS, type Orb } from './orb';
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

const CLEAR_COLOUR = 0x050607;
const START_DISTANCE = 11;
const EASE = 0.04;
const LABEL_DROP = 1.35;
const MAIN_ORB = { rows: 66, radius: 2.75, size: 6.8, opacity: 1 };
const SPECIALIST_ORB = { rows: 30, radius: 0.85, size: 2.2, opacity: 0.95 };
const DIM_ORB = { rows: 24, radius: 0.62, size: 1.7, opacity: 0.55 };

interface SpecialistInWorld {
  id: string;
  orb: Orb;
  base: Vector3;
  dim: boolean;
  phase: number;
  pick: Mesh<SphereGeometry, MeshBasicMaterial>;
  line: Line<BufferGeometry, LineBasicMaterial>;
  lineEnd: Float32BufferAttribute;
  label: HTMLElement;
  placer: LabelPlacer;
  shownActive: boolean;
}

function orbColours(specialist: Specialist): [Color, Color] {
  if (specialist.palette) return [linearColour(specialist.palette[0]), linearColour(specialist.palette[1])];
  return [linearHsl(specialist.hue, 0.9, 0.66), linearHsl(specialist.hue, 0.7, 0.14)];
}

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
  labelLayer.replaceChildren();

  const renderer = new WebGLRenderer({ antialias: true, alpha: false, powerPreference: 'high-performance' });
  const canvas = renderer.domElement;
  renderer.setPixelRatio(Math.min(devicePixelRatio, 2));
  renderer.setSize(width, height);
  renderer.setClearColor(CLEAR_COLOUR, 1);
  // Everything blends additively without depth writes, so drawing order cannot change the
  // picture; skipping the sort saves a sort per frame.
  renderer.sortObjects = false;
  canvas.style.display = 'block';
  container.append(canvas);
  canvas.addEventListener('webglcontextlost', onContextLost);

  const scene = new Scene();
  const camera = new PerspectiveCamera(38, width / height, 0.1, 100);
  camera.position.set(0, 0, START_DISTANCE);

  const idle = STATE_PALETTES.idle;
  const main = createOrb({ ...MAIN_ORB, colorA: linearColour(idle.colorA), colorB: linearColour(idle.colorB) });
  main.rotation.set(0.25, 0, 0.35);
  scene.add(main);
  const mainUniforms = main.material.uniforms;
  const stateColours = Object.fromEntries(
    Object.entries(STATE_PALETTES).map(([state, palette]) => [
      state,
      { a: linearColour(palette.colorA), b: linearColour(palette.colorB) },
    ]),
  ) as Record<KestoState, { a: Color; b: Color }>;

  const members = specialists.map((specialist, index): SpecialistInWorld => {
    const dim = specialist.dim === true;
    const [colorA, colorB] = orbColours(specialist);
    const shape = dim ? DIM_ORB : SPECIALIST_ORB;
    const orb = createOrb({ ...shape, colorA, colorB });
    const base = new Vector3(...specialistPlace(index, dim));
    orb.position.copy(base);
    orb.rotation.set(Math.random(), Math.random() * 3, Math.random());
    scene.add(orb);

    const pick = new Mesh(new SphereGeometry(1.3 * shape.radius, 8, 8), new MeshBasicMaterial());
    pick.userData.id = specialist.id;
    pick.position.copy(base);

    const lineEnd = new Float32BufferAttribute([0, 0, 0, base.x, base.y, base.z], 3);
    const lineGeometry = new BufferGeometry().setAttribute('position', lineEnd);
    const lineMaterial = new LineBasicMaterial({
      color: colorA,
      transparent: true,
      opacity: 0,
      blending: AdditiveBlending,
      depthWrite: false,
    });
    const line = new Line(lineGeometry, lineMaterial);
    scene.add(line);

    const label = document.createElement('div');
    label.className = dim ? 'wlabel dim' : 'wlabel';
    label.textContent = specialist.name;
    label.addEventListener('click', () => inputs.current.onFocus(specialist.id));
    labelLayer.append(label);

    return {
      id: specialist.id,
      orb,
      base,
      dim,
      phase: 1.7 * index,
      pick,
      line,
      lineEnd,
      label,
      placer: createLabelPlacer(label),
      shownActive: false,
    };
  });

  // Pointer: drift, zoom and quick clicks.
  const pointer = new Vector2(0, 0);
  let distance = START_DISTANCE;
  let pressedAt = 0;
  const toPointer = (event: MouseEvent, out: Vector2) => {
    const rect = container.getBoundingClientRect();
    return out.set(((event.clientX - rect.left) / rect.width) * 2 - 1, -(((event.clientY - rect.top) / rect.height) * 2 - 1));
  };
  const onMouseMove = (event: MouseEvent) => void toPointer(event, pointer);
  const onWheel = (event: WheelEvent) => {
    event.preventDefault();
    distance = zoomDistance(distance, event.deltaY);
  };
  const onMouseDown = () => {
    pressedAt = performance.now();
  };
  const raycaster = new Raycaster();
  const onMouseUp = (event: MouseEvent) => {
    if (!isQuickClick(pressedAt, performance.now())) return;
    raycaster.setFromCamera(toPointer(event, new Vector2()), camera);
    const picks = members.map((member) => member.pick);
    for (const pick of picks) pick.updateMatrixWorld();
    const [nearest] = raycaster.intersectObjects(picks, false);
    inputs.current.onFocus(nearest?.object.userData.id as string | undefined);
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
    renderer.setSize(w, h);
    camera.aspect = w / h;
    camera.updateProjectionMatrix();
  };
  addEventListener('resize', onResize);
  const resizeObserver = new ResizeObserver(onResize);
  resizeObserver.observe(container);

  // Frame loop state; everything the loop touches exists before the first frame.
  const pokes = createPokeTrigger(POKE_SLOTS);
  const motion: StateMotion = { morphSpeed: 0, wobble: 0, pulse: 0, yawSpeed: 0 };
  const anchor = new Vector3();
  const cameraTarget = new Vector3();
  let clockStart: number | undefined;
  let previousT = 0;
  let morphTime = 0;
  let yaw = 0;
  let labelsShown = true;
  let frameRequest = 0;

  const frame = (now: number) => {
    clockStart ??= now;
    const t = (now - clockStart) / 1000;
    const dt = Math.min(0.1, t - previousT);
    previousT = t;
    const { state, active, openSpecialist, detailed } = inputs.current;

    mainUniforms.uTime.value = t;
    const level = readsLevel(state) ? inputs.current.sampleLevel() : 0;
    stateMotion(state, level, t, motion);
    morphTime += dt * motion.morphSpeed;
    mainUniforms.uMT.value = morphTime;
    const target = stateColours[state];
    mainUniforms.uColorA.value.lerp(target.a, EASE);
    mainUniforms.uColorB.value.lerp(target.b, EASE);
    mainUniforms.uLevel.value = level;
    const slot = pokes.step(level, t);
    if (slot >= 0) {
      const dir = mainUniforms.uPoke.value[slot];
      dir.set(Math.random() * 2 - 1, Math.random() * 2 - 1, Math.random() * 2 - 1, 0);
      const length = Math.hypot(dir.x, dir.y, dir.z) || 1;
      dir.set(dir.x / length, dir.y / length, dir.z / length, t);
      mainUniforms.uPokeAmp.value[slot] = pokeAmplitude(level);
    }
    mainUniforms.uPulse.value = motion.pulse;
    mainUniforms.uWobble.value = motion.wobble;
    yaw += dt * motion.yawSpeed;
    main.rotation.y = yaw;
    main.rotation.x = 0.25 + 0.04 * Math.sin(0.1 * t);

    if (detailed !== labelsShown) {
      labelsShown = detailed;
      labelLayer.classList.toggle('hidden', !detailed);
    }
    for (const member of members) {
      const { orb, base, phase } = member;
      const uniforms = orb.material.uniforms;
      uniforms.uTime.value = t + phase;
      uniforms.uMT.value = morphTime + phase;
      orb.position.set(base.x + 0.25 * Math.sin(0.25 * t + phase), base.y + 0.2 * Math.cos(0.2 * t + phase), base.z);
      member.pick.position.copy(orb.position);
      orb.rotation.y += 0.0015;
      const isActive = active.has(member.id) || openSpecialist === member.id;
      const blur = Math.min(1, Math.abs(orb.position.z) / 7);
      uniforms.uBlur.value = blur;
      uniforms.uOpacity.value = (member.dim ? 0.45 : 0.9) * (1 - 0.55 * blur) + (isActive ? 0.3 : 0);
      uniforms.uPulse.value = isActive ? 0.5 + 0.5 * Math.sin(6 * t) : 0;

      const lineMaterial = member.line.material;
      lineMaterial.opacity += ((isActive ? 0.5 : 0) - lineMaterial.opacity) * 0.1;
      member.lineEnd.setXYZ(1, orb.position.x, orb.position.y, orb.position.z);
      member.lineEnd.needsUpdate = true;

      anchor.set(orb.position.x, orb.position.y - LABEL_DROP, orb.position.z).project(camera);
      const screenX = (0.5 * anchor.x + 0.5) * width;
      const screenY = (0.5 - 0.5 * anchor.y) * height;
      member.placer.place(screenX, screenY, labelOpacity(anchor.z, screenX, width, blur));
      if (isActive !== member.shownActive) {
        member.shownActive = isActive;
        member.label.classList.toggle('active', isActive);
      }
    }

    cameraTarget.set(0.6 * pointer.x + 0.3 * Math.sin(0.05 * t), 0.35 * pointer.y + 0.2 * Math.cos(0.04 * t), distance);
    camera.position.lerp(cameraTarget, EASE);
    camera.lookAt(0, 0, 0);

    renderer.render(scene, camera);
    frameRequest = requestAnimationFrame(frame);
  };
  frameRequest = requestAnimationFrame(frame);

  return {
    isContextLost: () => renderer.getContext().isContextLost(),
    dispose() {
      cancelAnimationFrame(frameRequest);
      resizeObserver.disconnect();
      removeEventListener('resize', onResize);
      container.removeEventListener('mousemove', onMouseMove);
      container.removeEventListener('wheel', onWheel);
      container.removeEventListener('mousedown', onMouseDown);
      container.removeEventListener('mouseup', onMouseUp);
      canvas.removeEventListener('webglcontextlost', onContextLost);
      for (const member of members) {
        member.label.remove();
        member.orb.geometry.dispose();
        member.orb.material.dispose();
        member.pick.geometry.dispose();
        member.pick.material.dispose();
        member.line.geometry.dispose();
        member.line.material.dispose();
      }
      main.geometry.dispose();
      main.material.dispose();
      renderer.dispose();
      // Frees the context now instead of whenever the canvas is collected.
      renderer.forceContextLoss();
      canvas.remove();
    },
  };
}
