// One microphone recording: the microphone's 16 kHz samples from the moment it starts, kept as a
// WAV, with the level of the latest ones. Both recording paths build on it and release it at the
// end, always.
import {
  samplesSince,
  sharedMicrophone,
  type MicrophoneBlock,
  type MicrophoneHub,
  type MicrophoneListener,
} from './microphone';
import { createPcmRecording } from './chunks';

const LEVEL_WINDOW = 1024;

export interface Recording {
  /** RMS of the latest 1024 microphone samples. */
  level(): number;
  chunkCount(): number;
  /** The loudest level of what was recorded after the first `chunks` chunks. */
  loudestAfter(chunks: number): number;
  /** Every sample so far, as one recording. */
  snapshot(): Blob;
  /** Starts keeping the samples, from those the microphone delivered since it was opened for it. */
  start(): void;
  /** False once stopped, also when the microphone stopped by itself. */
  isRecording(): boolean;
  /** Stops keeping samples once those captured until now have arrived. */
  finish(): Promise<void>;
  /** Stops listening to the microphone; safe to call more than once. */
  release(): void;
}

/** `since`: the press the recording is for (milliseconds since 1970), which may lie before the page heard of it. */
export type OpenRecording = (micId: string, since?: number) => Promise<Recording>;

/** Opens recordings on the shared microphone. */
export function createOpenRecording(microphone: MicrophoneHub = sharedMicrophone): OpenRecording {
  return async (micId, since) => {
    const pcm = createPcmRecording();
    let state: 'ready' | 'recording' | 'over' = 'ready';
    // What was said since the press comes before the start: held by the hub where the capture was
    // open already, or by the host, which started one at the press and hands it over as it opens.
    let beforeStart: MicrophoneBlock[] | undefined = [];
    const listener: MicrophoneListener = {
      block(block) {
        pcm.level(block.pcm);
        const kept = since === undefined ? block : samplesSince(block, since);
        if (!kept) return;
        if (state === 'recording') pcm.add(kept);
        else beforeStart?.push(kept);
      },
      ended() {
        state = 'over';
      },
    };
    const capture = await microphone.listen(micId, listener, since);
    const end = () => {
      if (state === 'recording') pcm.reportLoss();
      state = 'over';
      beforeStart = undefined;
    };
    return {
      level: () => pcm.latestLevel(LEVEL_WINDOW),
      chunkCount: () => pcm.chunkCount(state === 'over'),
      loudestAfter: pcm.loudestAfter,
      snapshot: () => pcm.wav(),
      start() {
        if (state !== 'ready') return;
        state = 'recording';
        beforeStart?.forEach(pcm.add);
        beforeStart = undefined;
      },
      isRecording: () => state === 'recording',
      async finish() {
        if (state === 'recording') await capture.settle();
        end();
      },
      release() {
        end();
        capture.close();
      },
    };
  };
}

export const openRecording: OpenRecording = createOpenRecording();
