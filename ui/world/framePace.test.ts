import { describe, expect, it } from 'vitest';
import { createFramePace, DRAWING_LEVELS, PACE, type FramePace } from './framePace';

const LAST = DRAWING_LEVELS.length - 1;

/** Milliseconds a frame takes at a drawing level, at a moment (ms since the start). */
type FrameCost = (level: number, at: number) => number;

interface Run {
  /** The level drawn at, frame by frame. */
  levels: number[];
  /** When each frame started. */
  times: number[];
}

/** Draws frames for `ms`, each taking what `cost` says for the level it was drawn at; never idles. */
function drive(pace: FramePace, cost: FrameCost, ms: number, start = 1000): Run {
  const run: Run = { levels: [], times: [] };
  for (let now = start; now < start + ms; ) {
    pace.wake(now);
    const level = pace.frame(now);
    run.levels.push(level);
    run.times.push(now);
    now += cost(level, now - start);
  }
  return run;
}

const changes = (levels: number[]) => levels.filter((level, i) => i > 0 && level !== levels[i - 1]).length;
const levelAfter = (run: Run, ms: number) => run.levels[run.times.findIndex((t) => t - run.times[0] >= ms)];

// Software GL on a 60 Hz display: a fixed part, the glass while it is on, and a part that grows
// with the pixels drawn (four samples each with multisampling).
const software = (msPerMegapixel: number, fixedMs: number, glassMs = 0) => (level: number) => {
  const { scale, multisample, glass } = DRAWING_LEVELS[level];
  return Math.max(1000 / 60, fixedMs + (glass ? glassMs : 0) + msPerMegapixel * 1.05 * scale * scale * (multisample ? 4 : 1));
};

describe('drawing level under frame-time sequences', () => {
  const cases: { name: string; cost: FrameCost; ms: number; settlesAt: number; byMs: number; maxChanges: number }[] = [
    { name: 'fast GPU: every frame on time', cost: () => 1000 / 60, ms: 60_000, settlesAt: 0, byMs: 0, maxChanges: 0 },
    { name: '30 Hz display: fewer pixels would not help', cost: () => 1000 / 30, ms: 60_000, settlesAt: 0, byMs: 2000, maxChanges: 2 },
    {
      name: 'a busy page, not the drawing: only the first step down is tried',
      cost: (level) => (level === 0 ? 60 : 58),
      ms: 60_000,
      settlesAt: 0,
      byMs: 3000,
      maxChanges: 2,
    },
    {
      name: 'software GL, full size at 7 frames a second',
      cost: software(32, 6),
      ms: 120_000,
      settlesAt: 2,
      byMs: 3000,
      maxChanges: 14,
    },
    {
      name: 'the glass costs most and a fixed part stays: down until fewer pixels stop helping',
      cost: software(40, 60, 350),
      ms: 120_000,
      settlesAt: 4,
      byMs: 6000,
      maxChanges: 16,
    },
    { name: 'slow at every level: the coarsest', cost: (level) => 300 * 0.8 ** level, ms: 30_000, settlesAt: LAST, byMs: 6000, maxChanges: LAST },
    {
      name: 'a hitch every second stays at full size',
      cost: (_, at) => (at % 1000 < 1000 / 60 ? 180 : 1000 / 60),
      ms: 30_000,
      settlesAt: 0,
      byMs: 0,
      maxChanges: 0,
    },
    {
      name: 'two slow seconds, then fast again: back to full size',
      cost: (level, at) => (at < 2000 ? software(32, 6)(level) : 1000 / 60),
      ms: 40_000,
      settlesAt: 0,
      byMs: 30_000,
      maxChanges: 2 * LAST,
    },
  ];

  it.each(cases)('$name', ({ cost, ms, settlesAt, byMs, maxChanges }) => {
    const run = drive(createFramePace(), cost, ms);
    const settled = run.levels.slice(run.times.findIndex((t) => t - run.times[0] >= byMs));
    // Step-up trials may still come, each undone at once; between them the level holds.
    const held = settled.filter((level) => level === settlesAt).length / settled.length;
    expect(held).toBeGreaterThan(0.9);
    expect(settled.at(-1)).toBe(settlesAt);
    expect(changes(run.levels)).toBeLessThanOrEqual(maxChanges);
  });

  it('tries a step up less and less often when it keeps failing', () => {
    const run = drive(createFramePace(), software(32, 6), 200_000);
    const trials = run.times.filter((_, i) => i > 0 && run.levels[i] < run.levels[i - 1]);
    const gaps = trials.slice(1).map((t, i) => t - trials[i]);
    expect(gaps.length).toBeGreaterThan(2);
    for (let i = 1; i < gaps.length; i++) expect(gaps[i]).toBeGreaterThanOrEqual(Math.min(gaps[i - 1] * 1.5, PACE.maxWaitMs));
    expect(Math.max(...gaps)).toBeLessThanOrEqual(PACE.maxWaitMs + 2000);
  });

  it('does not count a pause (a hidden window) as a slow frame', () => {
    const pace = createFramePace();
    const gaps = [...Array(30).fill(1000 / 60), 5000, ...Array(30).fill(1000 / 60), 900, ...Array(30).fill(1000 / 60)];
    let now = 1000;
    for (const gap of gaps) {
      pace.wake(now);
      expect(pace.frame(now)).toBe(0);
      now += gap;
    }
  });

  it('drops a level within the first seconds of a slow start', () => {
    const run = drive(createFramePace(), software(32, 6), 3000);
    expect(levelAfter(run, 2000)).toBe(2);
  });
});

describe('idle pace', () => {
  it('idles when nothing changes, without multisampling and at its own pace; a change brings full pace back', () => {
    const pace = createFramePace();
    let now = 1000;
    const frameAfter = (ms: number) => {
      now += ms;
      return pace.frame(now);
    };
    pace.frame(now);
    while (now < 1000 + PACE.idleAfterMs - 40) expect(frameAfter(1000 / 60)).toBe(0);
    expect(pace.delay()).toBe(0);
    expect(frameAfter(1000 / 60)).toBe(0);
    for (let i = 0; i < 3; i++) frameAfter(1000 / 60);
    expect(pace.idle()).toBe(true);
    expect(pace.delay()).toBe(PACE.idleFrameMs);
    expect(frameAfter(1000 / 60)).toBe(1);
    for (let i = 0; i < 50; i++) expect(frameAfter(PACE.idleFrameMs + 10)).toBe(1);

    pace.wake(now + 5);
    expect(pace.idle()).toBe(false);
    expect(pace.delay()).toBe(0);
    // The long gap before the first frame after waking is the idle pace's, not a slow frame.
    expect(frameAfter(PACE.idleFrameMs)).toBe(0);
    for (let i = 0; i < 100; i++) {
      pace.wake(now);
      expect(frameAfter(1000 / 60)).toBe(0);
    }
  });

  it('idles at the coarsest level and seldom where frames were slow', () => {
    const pace = createFramePace();
    drive(pace, software(32, 6), 10_000);
    expect(pace.level()).toBe(2);
    let now = 20_000;
    while (!pace.idle()) pace.frame((now += 25));
    expect(pace.delay()).toBe(PACE.slowIdleFrameMs);
    expect(pace.frame(now + PACE.slowIdleFrameMs)).toBe(LAST);
    expect(pace.level()).toBe(2);
  });
});
