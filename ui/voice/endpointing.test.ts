import { describe, expect, it } from 'vitest';
import { createEndpointer, type EndpointRules } from './endpointing';

const defaults: EndpointRules = { silenceMs: 2000, maxMs: 20000 };
const VOICE = 0.1;
const QUIET = 0.001;

/** Runs 50 ms ticks over a scripted level and gives the time of the first tick that ends. */
function endTime(levelAt: (t: number) => number, rules = defaults) {
  const endpointer = createEndpointer(0, rules);
  for (let t = 50; t < 60000; t += 50) if (endpointer.tick(t, levelAt(t)).end) return t;
  return Number.NaN;
}

describe('end of speech', () => {
  it.each([
    ['no voice at all', () => QUIET, defaults, 6050],
    ['voice that never pauses', () => VOICE, defaults, 20050],
    ['voice that never pauses, shorter limit', () => VOICE, { silenceMs: 2000, maxMs: 5000 }, 5050],
    ['a pause of more than 2000 ms after speech', (t: number) => (t <= 1000 ? VOICE : QUIET), defaults, 3050],
    ['a shorter pause is bridged', (t: number) => (t <= 1000 || (t > 2500 && t <= 3000) ? VOICE : QUIET), defaults, 5050],
    ['a custom silence limit', (t: number) => (t <= 1000 ? VOICE : QUIET), { silenceMs: 700, maxMs: 20000 }, 1750],
    ['voice just under the absolute minimum is silence', () => 0.006, defaults, 6050],
  ])('%s ends at %s ms', (_case, levelAt, rules, expected) => {
    expect(endTime(levelAt, rules)).toBe(expected);
  });

  it('raises the noise floor under steady noise until a level that was voice no longer is', () => {
    const fresh = createEndpointer(0, defaults);
    expect(fresh.tick(50, 0.015).voice).toBe(true); // above max(0.006, 2.5 × 0.004)

    const noisy = createEndpointer(0, defaults);
    let t = 50;
    for (; t <= 3000; t += 50) expect(noisy.tick(t, 0.009).voice).toBe(false);
    expect(noisy.noiseFloor()).toBeGreaterThan(0.0075);
    expect(noisy.tick(t, 0.015).voice).toBe(false);
    // Voice ticks leave the floor where it was.
    const floor = noisy.noiseFloor();
    expect(noisy.tick(t + 50, 0.5).voice).toBe(true);
    expect(noisy.noiseFloor()).toBe(floor);
  });

  it('marks a pause for early transcription only after voice, 500 ms of silence and 1200 ms overall', () => {
    const pauses = (levelAt: (t: number) => number) => {
      const endpointer = createEndpointer(0, defaults);
      const times: number[] = [];
      for (let t = 50; t <= 2000; t += 50) if (endpointer.tick(t, levelAt(t)).pause) times.push(t);
      return times[0];
    };
    expect(pauses((t) => (t <= 300 ? VOICE : QUIET))).toBe(1250);
    expect(pauses((t) => (t <= 1000 ? VOICE : QUIET))).toBe(1550);
    expect(pauses(() => QUIET)).toBeUndefined();
  });
});
