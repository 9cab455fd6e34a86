// The world's rules that need no GPU: per-state motion, pokes, places, clicks, zoom and label
// visibility. The frame loop calls these every frame, so none of them allocates; the ones that are
// too large to be inlined read the frame's numbers from one object, because a fractional number
// handed to a function that is not inlined is boxed on the heap.
import type { KestoState } from '../conversation/types';
import type { Specialist } from './catalog';

export interface StatePalette {
  readonly colorA: string;
  readonly colorB: string;
}

export const STATE_PALETTES: Readonly<Record<KestoState, StatePalette>> = {
  idle: { colorA: '#5FF29E', colorB: '#0C4A27' },
  listening: { colorA: '#7DFFB0', colorB: '#0C4A25' },
  thinking: { colorA: '#D6FFE7', colorB: '#1C4A2F' },
  speaking: { colorA: '#B9F4D1', colorB: '#0E3A20' },
  offline: { colorA: '#7a8088', colorB: '#22262b' },
};

/** The frame's moment and voice level; one object that the frame loop rewrites. */
export interface FrameClock {
  /** Seconds since the world's clock started. */
  t: number;
  /** Voice level 0…1 read for this frame. */
  level: number;
}

export interface StateMotion {
  morphSpeed: number;
  wobble: number;
  pulse: number;
  yawSpeed: number;
}

/** The thinking orb ignores the voice, so the level meter is not even sampled then. */
export function readsLevel(state: KestoState): boolean {
  return state !== 'thinking';
}

/** Writes the main orb's motion for a state into `out`. */
export function stateMotion(state: KestoState, { t, level }: Readonly<FrameClock>, out: StateMotion): StateMotion {
  out.pulse = 0;
  out.yawSpeed = 0.09 + 0.05 * level;
  switch (state) {
    case 'idle':
      out.morphSpeed = 0.45;
      out.wobble = 0.15 + 0.9 * level;
      break;
    case 'listening':
      out.morphSpeed = 0.85;
      out.wobble = 1;
      out.yawSpeed = 0.004;
      break;
    case 'thinking':
      out.morphSpeed = 0.9;
      out.wobble = 0.7;
      out.pulse = 0.25 + 0.25 * Math.sin(2.2 * t);
      out.yawSpeed = 0.35;
      break;
    case 'speaking':
      out.morphSpeed = 0.7;
      out.wobble = 0.5;
      break;
    case 'offline':
      out.morphSpeed = 0.45;
      out.wobble = 0.2;
      break;
  }
  return out;
}

export const POKE_RISE = 0.018;
export const POKE_SPACING_S = 0.3;

export interface PokeTrigger {
  /** Call every frame; gives the slot to fire into, or -1. */
  step(clock: Readonly<FrameClock>): number;
}

/** Fires a poke when the level jumps, at most every 0.3 s, rotating through four slots. */
export function createPokeTrigger(slots: number): PokeTrigger {
  // Typed, because a fraction written to a captured variable is boxed anew each time.
  const PREVIOUS_LEVEL = 0;
  const LAST_POKE_AT = 1;
  const memory = new Float64Array([0, -9]);
  let nextSlot = 0;
  return {
    step({ level, t }) {
      let fired = -1;
      if (level - memory[PREVIOUS_LEVEL] > POKE_RISE && t - memory[LAST_POKE_AT] > POKE_SPACING_S) {
        fired = nextSlot;
        nextSlot = (nextSlot + 1) % slots;
        memory[LAST_POKE_AT] = t;
      }
      memory[PREVIOUS_LEVEL] = level;
      return fired;
    },
  };
}

export function pokeAmplitude(level: number): number {
  return Math.min(1, 0.45 + 1.1 * level);
}

type Place = readonly [number, number, number];

const PLACES: readonly Place[] = [
  [-6.6, 2.4, -3],
  [6.8, 2.6, -4],
  [-6.4, -2.6, -2],
  [6.4, -3, -1.5],
  [-3, 4.6, -6.5],
  [3.4, 4.8, -6],
  [-8.2, 0, -7],
  [8.4, 0.2, -6.5],
  [-3.8, -5, -4.5],
  [4, -5.2, -3.5],
  [0.6, 6.2, -9],
  [0, -6.6, -7],
];

export const DIM_SETBACK = 1.5;

/** Twelve places, shared beyond twelve; dim specialists sit further back. */
export function specialistPlace(index: number, dim: boolean): Place {
  const [x, y, z] = PLACES[index % PLACES.length];
  return [x, y, dim ? z - DIM_SETBACK : z];
}

/** The world is rebuilt exactly when this changes; names and colours alone do not count. */
export function idSequenceKey(specialists: readonly Pick<Specialist, 'id'>[]): string {
  return JSON.stringify(specialists.map((specialist) => specialist.id));
}

export const QUICK_CLICK_MS = 250;

/** A press held longer than this was a drag. */
export function isQuickClick(downAt: number, upAt: number): boolean {
  return upAt - downAt <= QUICK_CLICK_MS;
}

export const MIN_DISTANCE = 5;
export const MAX_DISTANCE = 18;

export function zoomDistance(distance: number, wheelDeltaY: number): number {
  return Math.min(MAX_DISTANCE, Math.max(MIN_DISTANCE, distance + 0.01 * wheelDeltaY));
}

/** The rail's column on the left, and a margin kept from every edge. */
const LABEL_LEFT_INSET = 88;
const LABEL_MARGIN = 6;

// The label functions below run for every specialist every frame and take their fractions in
// objects and arrays: a fraction handed to a function the compiler does not inline is boxed on
// the heap each time (screen sizes are whole pixels, which are not).

/**
 * Moves a label's centre so that the whole label, `half.width` by `half.height` about it, stays
 * inside the screen and right of the rail; a label near an edge then stands beside its orb
 * rather than being cut.
 */
export function keepLabelInside(
  spot: { x: number; y: number },
  half: { readonly width: number; readonly height: number },
  width: number,
  height: number,
): void {
  const left = LABEL_LEFT_INSET + half.width;
  const right = width - LABEL_MARGIN - half.width;
  spot.x = right < left ? 0.5 * (left + right) : Math.min(right, Math.max(left, spot.x));
  spot.y = Math.min(height - LABEL_MARGIN - half.height, Math.max(LABEL_MARGIN + half.height, spot.y));
}

/** How much of a label's opacity its orb's full blur takes away. */
export const LABEL_BLUR_FADE = 0.65;

/** A label vanishes behind the camera (projected z past 1) or well off the sides of the screen. */
export function labelInView(projected: ArrayLike<number>, spot: { readonly x: number }, width: number): boolean {
  return projected[2] <= 1 && spot.x >= -40 && spot.x <= width + 40;
}
