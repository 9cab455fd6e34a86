import { describe, expect, it } from 'vitest';
import type { KestoState } from '../conversation/types';
import {
  createPokeTrigger,
  idSequenceKey,
  isQuickClick,
  keepLabelInside,
  labelInView,
  pokeAmplitude,
  readsLevel,
  specialistPlace,
  stateMotion,
  zoomDistance,
} from './worldMotion';

describe('per-state motion of the main orb', () => {
  const t = 0.5;
  const pulse = 0.25 + 0.25 * Math.sin(2.2 * t);
  it.each<[KestoState, number, number, number, number, boolean]>([
    // state, morph speed, wobble, pulse, yaw speed, reads the level
    ['idle', 0.45, 0.15 + 0.9 * 0.4, 0, 0.09 + 0.05 * 0.4, true],
    ['listening', 0.85, 1, 0, 0.004, true],
    ['thinking', 0.9, 0.7, pulse, 0.35, false],
    ['speaking', 0.7, 0.5, 0, 0.09 + 0.05 * 0.4, true],
    ['offline', 0.45, 0.2, 0, 0.09 + 0.05 * 0.4, true],
  ])('%s', (state, morphSpeed, wobble, expectedPulse, yawSpeed, level) => {
    const out = { morphSpeed: 0, wobble: 0, pulse: 0, yawSpeed: 0 };
    expect(stateMotion(state, { level: 0.4, t }, out)).toBe(out);
    expect(out.morphSpeed).toBeCloseTo(morphSpeed, 12);
    expect(out.wobble).toBeCloseTo(wobble, 12);
    expect(out.pulse).toBeCloseTo(expectedPulse, 12);
    expect(out.yawSpeed).toBeCloseTo(yawSpeed, 12);
    expect(readsLevel(state)).toBe(level);
  });
});

describe('poke trigger', () => {
  it('fires on a rise above 0.018, at most every 0.3 s, through four slots in turn', () => {
    const pokes = createPokeTrigger(4);
    const steps: [number, number, number][] = [
      // level, t, slot fired (-1: none)
      [0.018, 0.0, -1], // a rise of exactly 0.018 is not enough
      [0.2, 0.2, 0],
      [0.5, 0.4, -1], // 0.2 s after the last poke
      [0.9, 0.5, -1], // exactly 0.3 s after
      [0.95, 0.51, 1],
      [0.5, 0.8, -1], // falling
      [0.6, 0.9, 2],
      [0.7, 1.3, 3],
      [0.8, 1.7, 0],
    ];
    for (const [level, t, slot] of steps) expect([level, t, pokes.step({ level, t })]).toEqual([level, t, slot]);
  });

  it('compares with the previous frame even when it did not poke', () => {
    const pokes = createPokeTrigger(4);
    expect(pokes.step({ level: 0.5, t: 0 })).toBe(0);
    expect(pokes.step({ level: 0.9, t: 0.1 })).toBe(-1);
    // The jump to 0.9 was during the pause; 0.91 is only 0.01 above it.
    expect(pokes.step({ level: 0.91, t: 0.5 })).toBe(-1);
  });

  it('takes the first poke at once and caps the amplitude at 1', () => {
    expect(createPokeTrigger(4).step({ level: 0.02, t: 0 })).toBe(0);
    expect(pokeAmplitude(0)).toBeCloseTo(0.45, 12);
    expect(pokeAmplitude(0.3)).toBeCloseTo(0.78, 12);
    expect(pokeAmplitude(0.6)).toBe(1);
  });
});

describe('specialist places', () => {
  it.each([
    [0, false, [-6.6, 2.4, -3]],
    [3, false, [6.4, -3, -1.5]],
    [6, true, [-8.2, 0, -8.5]],
    [11, false, [0, -6.6, -7]],
    [12, false, [-6.6, 2.4, -3]],
    [12, true, [-6.6, 2.4, -4.5]],
    [25, false, [6.8, 2.6, -4]],
  ])('index %i (dim %s) → %j', (index, dim, place) => {
    expect(specialistPlace(index, dim)).toEqual(place);
  });
});

describe('label visibility', () => {
  it.each([
    ['in view', 0.5, 300, true],
    ['just in front of the camera', 1, 300, true],
    ['behind the camera', 1.01, 300, false],
    ['40 px past the left edge', 0.5, -40, true],
    ['41 px past the left edge', 0.5, -41, false],
    ['40 px past the right edge', 0.5, 840, true],
    ['41 px past the right edge', 0.5, 841, false],
  ])('%s', (_, z, x, shown) => {
    expect(labelInView([0, 0, z], { x }, 800)).toBe(shown);
  });
});

describe('labels kept inside the screen', () => {
  // An 80 × 14 label on an 800 × 600 screen whose rail column ends at 88 px.
  it.each([
    ['in the open', [400, 300], [400, 300]],
    ['cut by the right edge', [780, 300], [754, 300]],
    ['under the rail', [60, 300], [128, 300]],
    ['cut by the left edge', [-20, 300], [128, 300]],
    ['cut by the bottom', [400, 598], [400, 587]],
    ['cut by the top', [400, 2], [400, 13]],
    ['in a corner', [790, 599], [754, 587]],
  ])('%s', (_, [x, y], expected) => {
    const spot = { x, y };
    keepLabelInside(spot, { width: 40, height: 7 }, 800, 600);
    expect([spot.x, spot.y]).toEqual(expected);
  });

  it('centres a label wider than the room right of the rail', () => {
    const spot = { x: 50, y: 300 };
    keepLabelInside(spot, { width: 100, height: 7 }, 250, 600);
    expect(spot.x).toBe(0.5 * (188 + 144));
  });
});

describe('pointer rules', () => {
  it.each([
    [0, 250, true],
    [1000, 1250, true],
    [0, 251, false],
  ])('press at %i, release at %i: quick click %s', (down, up, quick) => {
    expect(isQuickClick(down, up)).toBe(quick);
  });

  it.each([
    [11, 100, 12],
    [11, -100, 10],
    [6, -500, 5],
    [17, 900, 18],
  ])('zoom from %d by wheel %d → %d', (from, delta, to) => {
    expect(zoomDistance(from, delta)).toBe(to);
  });
});

describe('id sequence key', () => {
  const team = (...ids: string[]) => ids.map((id) => ({ id }));
  it('changes with the ids and their order only', () => {
    expect(idSequenceKey(team('a', 'b'))).not.toBe(idSequenceKey(team('b', 'a')));
    expect(idSequenceKey(team('a', 'b'))).not.toBe(idSequenceKey(team('a', 'b', 'c')));
    // Plain joining would take these two for the same team.
    expect(idSequenceKey(team('a,b', 'c'))).not.toBe(idSequenceKey(team('a', 'b,c')));
  });
});
