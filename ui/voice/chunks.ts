// The samples of one recording, 16 kHz 16-bit mono, counted in chunks of 250 ms (early
// transcription goes by them), with the level of the latest samples and the count of lost ones.
import { PCM_SAMPLE_RATE, pcmWav } from './pcm';
import type { MicrophoneBlock } from './microphone';
import { pcmLevel } from './rms';

export const CHUNK_MS = 250;
const PCM_CHUNK_SAMPLES = (PCM_SAMPLE_RATE * CHUNK_MS) / 1000;
const LEVEL_KEPT = 4096;
/** A recording that lost more than this share of its samples says so in the debug log. */
export const LOSS_WORTH_TELLING = 0.03;

export function createPcmRecording(log: (text: string) => void = console.debug) {
  const parts: Int16Array<ArrayBuffer>[] = [];
  // Where each part ends, in samples, and its level.
  const partEnds: number[] = [];
  const partLevels: number[] = [];
  let samples = 0;
  let lost = 0;
  // The latest samples, heard whether recording or not, for the level.
  const latest = new Int16Array(LEVEL_KEPT);
  let latestAt = 0;
  let heard = 0;
  return {
    add(block: MicrophoneBlock) {
      parts.push(block.pcm);
      samples += block.pcm.length;
      partEnds.push(samples);
      partLevels.push(pcmLevel(block.pcm));
      lost += block.lost;
    },
    level(pcm: Int16Array) {
      for (const sample of pcm.subarray(Math.max(0, pcm.length - LEVEL_KEPT))) {
        latest[latestAt] = sample;
        latestAt = (latestAt + 1) % LEVEL_KEPT;
      }
      heard += pcm.length;
    },
    /** RMS (full scale 1) of the latest `count` samples heard. */
    latestLevel(count: number) {
      const n = Math.min(count, heard, LEVEL_KEPT);
      if (n === 0) return 0;
      let sum = 0;
      for (let i = 1; i <= n; i++) {
        const sample = latest[(latestAt - i + LEVEL_KEPT) % LEVEL_KEPT] / 32768;
        sum += sample * sample;
      }
      return Math.sqrt(sum / n);
    },
    /** Whole chunks while recording; the last, shorter one counts once the recording is over. */
    chunkCount: (over: boolean) => (over ? Math.ceil : Math.floor)(samples / PCM_CHUNK_SAMPLES),
    /** The loudest level of the parts recorded, at least in part, after the first `chunks` chunks. */
    loudestAfter(chunks: number) {
      let loudest = 0;
      for (let i = partEnds.length - 1; i >= 0 && partEnds[i] > chunks * PCM_CHUNK_SAMPLES; i--)
        loudest = Math.max(loudest, partLevels[i]);
      return loudest;
    },
    wav: () => pcmWav(parts),
    lost: () => lost,
    reportLoss() {
      const share = lost / (samples + lost || 1);
      if (share > LOSS_WORTH_TELLING)
        log(`Microphone: the recording lost ${lost} of ${samples + lost} samples (${(share * 100).toFixed(1)} %)`);
    },
  };
}
