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

/** A meter with its own state; the interface uses the shared one exported below. */
export function createLevelMeter(now: () => number = () => performance.now()): LevelMeter {
  // Plain closure variables: sampleLevel runs every frame and must not allocate.
  let raw = 0;
  let reportedAt = Number.NEGATIVE_INFINITY;
  let mode: LevelMode = 'speech';
  let envelope = 0;
  let sampledAt: number | undefined;

  return {
    reportMicLevel(rms) {
      if (!Number.isFinite(rms)) return;
      mode = 'mic';
      raw = clamp01(rms / MIC_FULL_SCALE_RMS);
      reportedAt = now();
    },
    reportSpeechLevel(level) {
      if (!Number.isFinite(level)) return;
      mode = 'speech';
      raw = clamp01(level);
      reportedAt = now();
    },
    resetLevel() {
      raw = 0;
      reportedAt = now();
    },
    sampleLevel() {
      const t = now();
      const step = sampledAt === undefined ? FIRST_STEP_MS : Math.min(MAX_STEP_MS, t - sampledAt);
      sampledAt = t;
      const { attack, release, gain } = SMOOTHING[mode];
      const target = (t - reportedAt > HOLD_MS ? 0 : raw) * gain;
      const timeConstant = target > envelope ? attack : release;
      envelope += (target - envelope) * (1 - Math.exp(-step / timeConstant));
      return envelope < SILENT_BELOW ? 0 : envelope;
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
