import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createLevelMeter } from './level';

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

function sampleAfter(meter: ReturnType<typeof createLevelMeter>, ms: number) {
  vi.advanceTimersByTime(ms);
  return meter.sampleLevel();
}

describe('level meter', () => {
  it('rises with the attack of the reporting mode, scaled by its gain', () => {
    const speech = createLevelMeter();
    speech.reportSpeechLevel(1);
    // First sample is a 16 ms step: 1 - e^(-16/320).
    expect(speech.sampleLevel()).toBeCloseTo(0.04877, 5);
    expect(sampleAfter(speech, 100)).toBeCloseTo(0.04877 + (1 - 0.04877) * (1 - Math.exp(-100 / 320)), 5);

    const mic = createLevelMeter();
    mic.reportMicLevel(0.07); // half of full scale, times the mic gain 0.65
    expect(mic.sampleLevel()).toBeCloseTo(0.325 * (1 - Math.exp(-16 / 170)), 5);
  });

  it.each([
    ['mic', (m: ReturnType<typeof createLevelMeter>) => m.reportMicLevel(0.5), 0.65, 900],
    ['speech', (m: ReturnType<typeof createLevelMeter>) => m.reportSpeechLevel(0.8), 0.8, 640],
  ])('holds a %s report for 400 ms, then releases with its own constant', (_mode, report, peak, release) => {
    const meter = createLevelMeter();
    report(meter);
    meter.sampleLevel();
    let level = 0;
    for (let t = 0; t < 400; t += 100) level = sampleAfter(meter, 100);
    expect(level).toBeGreaterThan(peak * 0.7);
    expect(level).toBeLessThan(peak);

    const afterHold = sampleAfter(meter, 100); // 500 ms after the report: target is 0
    expect(afterHold / level).toBeCloseTo(Math.exp(-100 / release), 6);
    expect(sampleAfter(meter, 100) / afterHold).toBeCloseTo(Math.exp(-100 / release), 6);
  });

  it('clamps reports to 0..1 and ignores numbers that are not finite', () => {
    const meter = createLevelMeter();
    meter.reportMicLevel(3);
    meter.reportMicLevel(Number.NaN);
    meter.reportSpeechLevel(Number.POSITIVE_INFINITY);
    meter.sampleLevel();
    for (let t = 0; t < 3000; t += 50) {
      meter.reportMicLevel(0.9);
      sampleAfter(meter, 50);
    }
    expect(meter.sampleLevel()).toBeCloseTo(0.65, 3); // mic mode kept, raw clamped to 1

    for (let t = 0; t < 6000; t += 50) {
      meter.reportSpeechLevel(-2);
      sampleAfter(meter, 50);
    }
    expect(meter.sampleLevel()).toBe(0);
  });

  it('treats a long gap between frames as 100 ms', () => {
    const steady = createLevelMeter();
    steady.reportSpeechLevel(1);
    steady.sampleLevel();
    const afterStep = sampleAfter(steady, 100);

    const paused = createLevelMeter();
    paused.reportSpeechLevel(1);
    paused.sampleLevel();
    vi.advanceTimersByTime(4900);
    paused.reportSpeechLevel(1);
    expect(sampleAfter(paused, 100)).toBeCloseTo(afterStep, 10);
  });

  it('reads 0 below 0.002 while keeping the envelope', () => {
    const meter = createLevelMeter();
    meter.reportSpeechLevel(0.0019);
    for (let t = 0; t < 300; t += 50) expect(sampleAfter(meter, 50)).toBe(0);

    meter.reportSpeechLevel(0.05);
    meter.sampleLevel();
    let level = 0;
    for (let t = 0; t < 400; t += 100) level = sampleAfter(meter, 100);
    for (let t = 0; t < 5000 && level > 0; t += 100) level = sampleAfter(meter, 100);
    expect(level).toBe(0);
    // The envelope decays on below the cut instead of snapping to 0, so a new small report
    // climbs from where it was, not from nothing.
    meter.reportSpeechLevel(0.1);
    expect(sampleAfter(meter, 100)).toBeGreaterThan(0.1 * (1 - Math.exp(-100 / 320)));
  });

  it('resetLevel drops the raw level at once but keeps the mode', () => {
    const meter = createLevelMeter();
    meter.reportMicLevel(0.14);
    meter.sampleLevel();
    const risen = sampleAfter(meter, 100);
    meter.resetLevel();
    const next = sampleAfter(meter, 100);
    expect(next / risen).toBeCloseTo(Math.exp(-100 / 900), 6); // mic release, not speech
  });
});
