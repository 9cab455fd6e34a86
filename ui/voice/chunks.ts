// The chunks of one recording, whichever way it is made: the platform's recorder (compressed, a
// chunk every 250 ms) or the microphone's samples (WAV, counted in chunks of 250 ms of sound).
import { decimateToPcm16k, PCM_SAMPLE_RATE, pcmWav } from './pcm';
import { tapSamples } from './sampleTap';

export const CHUNK_MS = 250;
const PCM_CHUNK_SAMPLES = (PCM_SAMPLE_RATE * CHUNK_MS) / 1000;

export interface ChunkSource {
  chunkCount(): number;
  /** Every chunk so far, in arrival order, as one recording. */
  snapshot(): Blob;
  start(): void;
  isRecording(): boolean;
  /** Ends the recording; resolves once its last chunk is in. The same promise every time. */
  finish(): Promise<void>;
  /** Ends at once, dropping whatever is still on its way; safe to call more than once. */
  stop(): void;
}

export interface RecorderChunks extends ChunkSource {
  /** The recorder's first chunk, empty ones included; nothing when it ended without one. */
  firstChunk: Promise<Blob | undefined>;
  /** Asks the recorder for what it holds now, as a chunk of its own. */
  requestData(): void;
}

/** The platform's recorder on the stream, in the given media type. */
export function recorderChunks(stream: MediaStream, type: string): RecorderChunks {
  const recorder = new MediaRecorder(stream, { mimeType: type });
  const chunks: Blob[] = [];
  let firstArrived: (chunk: Blob | undefined) => void = () => {};
  const firstChunk = new Promise<Blob | undefined>((resolve) => (firstArrived = resolve));
  recorder.addEventListener('error', () => firstArrived(undefined));
  recorder.addEventListener('dataavailable', (event) => {
    firstArrived(event.data);
    if (event.data.size > 0) chunks.push(event.data);
  });
  let stopped: Promise<void> | undefined;
  const ended = () =>
    new Promise<void>((done) => {
      const end = () => {
        firstArrived(undefined);
        done();
      };
      recorder.addEventListener('stop', end, { once: true });
      recorder.addEventListener('error', end, { once: true });
    });
  return {
    firstChunk,
    chunkCount: () => chunks.length,
    snapshot: () => new Blob(chunks, { type }),
    start: () => recorder.start(CHUNK_MS),
    isRecording: () => recorder.state === 'recording',
    requestData() {
      if (recorder.state === 'recording') recorder.requestData();
    },
    finish() {
      if (!stopped) {
        if (recorder.state === 'inactive') {
          firstArrived(undefined);
          stopped = Promise.resolve();
        } else {
          stopped = ended();
          recorder.stop();
        }
      }
      return stopped;
    },
    stop() {
      if (recorder.state !== 'inactive') recorder.stop();
      firstArrived(undefined);
    },
  };
}

/** Microphone blocks turned into 16 kHz PCM and counted in chunks as the recorder would. */
export function createPcmChunks(sampleRate: number) {
  const parts: ArrayBuffer[] = [];
  let samples = 0;
  return {
    add(block: Float32Array) {
      const pcm = decimateToPcm16k(block, sampleRate);
      parts.push(pcm);
      samples += pcm.byteLength / 2;
    },
    /** Whole chunks while recording; the last, shorter one counts once the recording is over. */
    chunkCount: (over: boolean) => (over ? Math.ceil : Math.floor)(samples / PCM_CHUNK_SAMPLES),
    wav: () => pcmWav(parts),
  };
}

/** The microphone's samples from the audio graph, recorded as WAV. */
export async function sampleChunks(context: BaseAudioContext, source: AudioNode): Promise<ChunkSource> {
  const pcm = createPcmChunks(context.sampleRate);
  let state: 'ready' | 'recording' | 'finishing' | 'over' = 'ready';
  const tap = await tapSamples(context, source, (block) => {
    if (state === 'recording' || state === 'finishing') pcm.add(block);
  });
  let finished: Promise<void> | undefined;
  const end = () => {
    state = 'over';
    tap.disconnect();
  };
  return {
    chunkCount: () => pcm.chunkCount(state === 'over'),
    snapshot: () => pcm.wav(),
    start() {
      if (state === 'ready') state = 'recording';
    },
    isRecording: () => state === 'recording',
    finish() {
      if (!finished) {
        const wasRecording = state === 'recording';
        state = 'finishing';
        finished = (wasRecording ? tap.flush() : Promise.resolve()).then(end);
      }
      return finished;
    },
    stop: end,
  };
}
