// The one sound level the orb reads every frame. The microphone and speech playback both write
// the raw level; the last writer sets the mode, and each mode has its own smoothing.

export type LevelMode = 'mic' | 'speech';

interface Smoothing {
  readonly attack: number;
  readonly release: number;
  readonly gain: number;
}

const SMOOTHING: Readonly<Record<LevelMode, Smoothing>> = {
  speech: { attack: 320, release: 640, gain: 1 },
  mic: { attack: 170, release: 900, gain: 0.65 },
};

const MIC_FULL_SCALE_RMS = 0.14;
const HOLD_MS = 400;
const MAX_STEP_MS = 100;
const FIRST_STEP_MS = 16;
const SILENT_BELOW = 0.002;

export interface LevelMeter {
  reportMicLevel(rms: number): void;
  reportSpeechLevel(level: number): void;
  resetLevel(): void;
  sampleLevel(): number;
}

const clamp01 = (value: number) => Math.min(1, Math.max(0, value));

// Slots of a meter's state.
const RAW = 0;
const REPORTED_AT = 1;
const ENVELOPE = 2;
const SAMPLED_AT = 3;

/** A meter with its own state; the interface uses the shared one exported below. */
export function createLevelMeter(now: () => number = () => performance.now()): LevelMeter {
  // Numbers live in a typed array and the mode in a constant string: sampleLevel runs every
  // frame, and mutable doubles captured by a closure are boxed on every write in V8.
  const state = new Float64Array(4);
  state[REPORTED_AT] = Number.NEGATIVE_INFINITY;
  state[SAMPLED_AT] = Number.NaN;
  let mode: LevelMode = 'speech';

  return {
    reportMicLevel(rms) {
      if (!Number.isFinite(rms)) return;
      mode = 'mic';
      state[RAW] = clamp01(rms / MIC_FULL_SCALE_RMS);
      state[REPORTED_AT] = now();
    },
    reportSpeechLevel(level) {
      if (!Number.isFinite(level)) return;
      mode = 'speech';
      state[RAW] = clamp01(level);
      state[REPORTED_AT] = now();
    },
    resetLevel() {
      state[RAW] = 0;
      state[REPORTED_AT] = now();
    },
    sampleLevel() {
      const t = now();
      const step = Number.isNaN(state[SAMPLED_AT]) ? FIRST_STEP_MS : Math.min(MAX_STEP_MS, t - state[SAMPLED_AT]);
      state[SAMPLED_AT] = t;
      const smoothing = SMOOTHING[mode];
      const target = (t - state[REPORTED_AT] > HOLD_MS ? 0 : state[RAW]) * smoothing.gain;
      const envelope = state[ENVELOPE];
      const timeConstant = target > envelope ? smoothing.attack : smoothing.release;
      state[ENVELOPE] = envelope + (target - envelope) * (1 - Math.exp(-step / timeConstant));
      return state[ENVELOPE] < SILENT_BELOW ? 0 : state[ENVELOPE];
    },
  };
}

const shared = createLevelMeter();

/** Feeds a microphone RMS; 0.14 or more counts as full level. */
export const reportMicLevel = shared.reportMicLevel;
/** Feeds a playback level between 0 and 1. */
export const reportSpeechLevel = shared.reportSpeechLevel;
/** Drops the raw level to 0 at once; the envelope still decays smoothly. */
export const resetLevel = shared.resetLevel;
/** The smoothed level 0..1; call once per drawn frame. */
export const sampleLevel = shared.sampleLevel;
