// One microphone recording: its chunks, made the way this platform records (see recordingPath),
// and the analysis that measures the level. Both recording paths build on it, and release it at
// the end, always.
import { recorderChunks, sampleChunks, type ChunkSource } from './chunks';
import { audioContextClass } from './media';
import { createPathMemory, trialChunks, type PathMemory } from './recordingPath';
import { rms } from './rms';

const LEVEL_WINDOW = 1024;

export interface Recording {
  /** RMS of the latest 1024 microphone samples. */
  level(): number;
  chunkCount(): number;
  /** Every chunk so far, in arrival order, as one recording. */
  snapshot(): Blob;
  /** Starts recording, in 250 ms chunks. */
  start(): void;
  /** False once stopped, also when the recorder or the microphone stopped by itself. */
  isRecording(): boolean;
  /** Stops recording and resolves once its last chunk has arrived. */
  finish(): Promise<void>;
  /** Stops every microphone track and closes the analysis; safe to call more than once. */
  release(): void;
}

export type OpenRecording = (micId: string) => Promise<Recording>;

/** "audio/webm" where the recorder supports it (Chromium), else "audio/mp4" (WebKit); none without a recorder. */
export function chooseRecordingType(): string | undefined {
  if (typeof MediaRecorder !== 'function') return undefined;
  return ['audio/webm', 'audio/mp4'].find((type) => MediaRecorder.isTypeSupported(type));
}

/** An empty id means the system default; any other id must match a device exactly. */
export function microphoneConstraint(micId: string): MediaTrackConstraints | true {
  return micId ? { deviceId: { exact: micId } } : true;
}

async function chunkSource(
  stream: MediaStream,
  context: AudioContext,
  source: AudioNode,
  memory: PathMemory,
): Promise<ChunkSource> {
  const type = chooseRecordingType();
  if (!type) {
    memory.remember('samples');
    return sampleChunks(context, source);
  }
  const known = memory.known();
  if (known === 'compressed') return recorderChunks(stream, type);
  if (known === 'samples') return sampleChunks(context, source);
  return trialChunks(recorderChunks(stream, type), await sampleChunks(context, source), memory);
}

/** Opens recordings that share one memory of the way this platform records. */
export function createOpenRecording(memory: PathMemory = createPathMemory()): OpenRecording {
  return async (micId) => {
    const stream = await navigator.mediaDevices.getUserMedia({ audio: microphoneConstraint(micId) });
    const stopTracks = () => stream.getTracks().forEach((track) => track.stop());
    let context: AudioContext | undefined;
    try {
      context = new (audioContextClass())();
      void context.resume().catch(() => {});
      const analyser = context.createAnalyser();
      analyser.fftSize = LEVEL_WINDOW;
      const source = context.createMediaStreamSource(stream);
      source.connect(analyser);
      const samples = new Float32Array(LEVEL_WINDOW);
      const analysisContext = context;
      const chunks = await chunkSource(stream, context, source, memory);

      let released = false;
      return {
        level() {
          analyser.getFloatTimeDomainData(samples);
          return rms(samples);
        },
        chunkCount: () => chunks.chunkCount(),
        snapshot: () => chunks.snapshot(),
        start: () => chunks.start(),
        // A microphone that went away (unplugged) ends the recording even where a recorder keeps running.
        isRecording: () => stream.active && chunks.isRecording(),
        finish: () => chunks.finish(),
        release() {
          if (released) return;
          released = true;
          chunks.stop();
          stopTracks();
          void analysisContext.close().catch(() => {});
        },
      };
    } catch (error) {
      stopTracks();
      void context?.close().catch(() => {});
      throw error;
    }
  };
}

export const openRecording: OpenRecording = createOpenRecording();
