// Drives the level meter from the clip being played: the clip is analysed once at 25 ms
// resolution and then only looked up by playback position.
import { reportSpeechLevel, resetLevel } from './level';
import { audioContextClass, type PlayableMedia } from './media';
import { rms } from './rms';

const FRAME_MS = 25;
const LOOKUP_MS = 40;
const LOUDEST_FRAME_LEVEL = 0.92;
const NEAR_SILENT_PEAK = 0.02;

export interface DecodedClip {
  sampleRate: number;
  getChannelData(channel: number): Float32Array;
}

export interface ClipLevels {
  /** RMS per 25 ms frame of the first channel. */
  frames: Float32Array;
  /** Scales frames so the loudest one reads 0.92; 0 for a near-silent clip. */
  gain: number;
}

export function clipLevels(samples: Float32Array, sampleRate: number): ClipLevels {
  const frameLength = Math.max(1, Math.floor((sampleRate * FRAME_MS) / 1000));
  const frames = new Float32Array(Math.ceil(samples.length / frameLength));
  let peak = 0;
  for (let i = 0; i < frames.length; i++) {
    const start = i * frameLength;
    frames[i] = rms(samples, start, Math.min(samples.length, start + frameLength));
    peak = Math.max(peak, frames[i]);
  }
  return { frames, gain: peak > NEAR_SILENT_PEAK ? LOUDEST_FRAME_LEVEL / peak : 0 };
}

let decodingContext: AudioContext | undefined;

/** Decodes with one context kept for the life of the page; works with callback-only WebKit too. */
export function decodeClip(bytes: ArrayBuffer): Promise<DecodedClip> {
  decodingContext ??= new (audioContextClass())();
  const context = decodingContext;
  // Decoding detaches the buffer it is given; the player still needs the original bytes.
  const copy = bytes.slice(0);
  return new Promise((resolve, reject) => {
    const pending = context.decodeAudioData(copy, resolve, reject) as Promise<AudioBuffer> | undefined;
    pending?.then(resolve, reject);
  });
}

/** Call for a player that is about to play; the level follows the clip until it ends or pauses. */
export function trackPlaybackLevel(
  player: PlayableMedia,
  bytes: ArrayBuffer,
  decode: (bytes: ArrayBuffer) => Promise<DecodedClip> = decodeClip,
): void {
  let timer: ReturnType<typeof setInterval> | undefined;
  const stop = () => {
    clearInterval(timer);
    timer = undefined;
    resetLevel();
  };
  for (const event of ['ended', 'error', 'pause']) player.addEventListener(event, stop, { once: true });

  decode(bytes)
    .then((clip) => {
      const { frames, gain } = clipLevels(clip.getChannelData(0), clip.sampleRate);
      if (player.ended || player.paused || frames.length === 0) return;
      timer = setInterval(() => {
        if (player.ended || player.paused) return stop();
        const frame = Math.min(frames.length - 1, Math.floor((player.currentTime * 1000) / FRAME_MS));
        reportSpeechLevel(frames[frame] * gain);
      }, LOOKUP_MS);
    })
    .catch(() => {
      // Undecodable bytes still play; the orb just does not follow them.
    });
}
