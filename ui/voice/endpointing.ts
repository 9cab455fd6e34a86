// Decisions of hands-free recording, one tick at a time: what counts as voice against a noise
// floor that follows the room, when a pause is long enough for an early transcription, and
// when the utterance is over.

const MIN_VOICE_RMS = 0.006;
const VOICE_OVER_FLOOR = 2.5;
const START_FLOOR = 0.004;
const FLOOR_KEEP = 0.97;
const PAUSE_FOR_EARLY_MS = 500;
const MIN_ELAPSED_FOR_EARLY_MS = 1200;
const NO_VOICE_GIVE_UP_MS = 6000;

export interface EndpointRules {
  silenceMs: number;
  maxMs: number;
}

export interface TickDecision {
  voice: boolean;
  /** Voice was heard and has paused long enough to transcribe what exists so far. */
  pause: boolean;
  end: boolean;
}

export interface Endpointer {
  tick(now: number, rms: number): TickDecision;
  noiseFloor(): number;
  /** The level from which sound counts as voice, against the floor now. */
  voiceLevel(): number;
}

export function createEndpointer(startedAt: number, { silenceMs, maxMs }: EndpointRules): Endpointer {
  let lastVoiceAt = startedAt;
  let voiceHeard = false;
  let floor = START_FLOOR;
  const voiceLevel = () => Math.max(MIN_VOICE_RMS, VOICE_OVER_FLOOR * floor);
  return {
    tick(now, rms) {
      const voice = rms > voiceLevel();
      if (voice) {
        lastVoiceAt = now;
        voiceHeard = true;
      } else {
        floor = FLOOR_KEEP * floor + (1 - FLOOR_KEEP) * rms;
      }
      const silence = now - lastVoiceAt;
      const elapsed = now - startedAt;
      return {
        voice,
        pause: voiceHeard && silence > PAUSE_FOR_EARLY_MS && elapsed > MIN_ELAPSED_FOR_EARLY_MS,
        end: (voiceHeard && silence > silenceMs) || (!voiceHeard && elapsed > NO_VOICE_GIVE_UP_MS) || elapsed > maxMs,
      };
    },
    noiseFloor: () => floor,
    voiceLevel,
  };
}
