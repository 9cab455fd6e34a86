// One microphone recording: the recorder gathering compressed chunks and the analysis that
// measures the level. Both recording paths build on it, and release it at the end, always.
import { audioContextClass } from './media';
import { rms } from './rms';

const CHUNK_MS = 250;
const LEVEL_WINDOW = 1024;

export interface Recording {
  /** RMS of the latest 1024 microphone samples. */
  level(): number;
  chunkCount(): number;
  /** Every non-empty chunk so far, in arrival order, as one recording. */
  snapshot(): Blob;
  /** Starts the recorder with 250 ms chunks. */
  start(): void;
  /** False once stopped, also when the recorder or the microphone stopped by itself. */
  isRecording(): boolean;
  /** Stops the recorder and resolves once its last chunk has arrived. */
  finish(): Promise<void>;
  /** Stops every microphone track and closes the analysis; safe to call more than once. */
  release(): void;
}

export type OpenRecording = (micId: string) => Promise<Recording>;

/** "audio/webm" where the recorder supports it (Chromium), else "audio/mp4" (WebKit). */
export function chooseRecordingType(): string {
  return MediaRecorder.isTypeSupported('audio/webm') ? 'audio/webm' : 'audio/mp4';
}

/** An empty id means the system default; any other id must match a device exactly. */
export function microphoneConstraint(micId: string): MediaTrackConstraints | true {
  return micId ? { deviceId: { exact: micId } } : true;
}

export const openRecording: OpenRecording = async (micId) => {
  const stream = await navigator.mediaDevices.getUserMedia({ audio: microphoneConstraint(micId) });
  const stopTracks = () => stream.getTracks().forEach((track) => track.stop());
  let context: AudioContext | undefined;
  try {
    const type = chooseRecordingType();
    const recorder = new MediaRecorder(stream, { mimeType: type });
    const chunks: Blob[] = [];
    recorder.addEventListener('dataavailable', (event) => {
      if (event.data.size > 0) chunks.push(event.data);
    });

    context = new (audioContextClass())();
    void context.resume().catch(() => {});
    const analyser = context.createAnalyser();
    analyser.fftSize = LEVEL_WINDOW;
    context.createMediaStreamSource(stream).connect(analyser);
    const samples = new Float32Array(LEVEL_WINDOW);
    const analysisContext = context;

    let released = false;
    return {
      level() {
        analyser.getFloatTimeDomainData(samples);
        return rms(samples);
      },
      chunkCount: () => chunks.length,
      snapshot: () => new Blob(chunks, { type }),
      start: () => recorder.start(CHUNK_MS),
      // A microphone that went away (unplugged) ends the recording even where a recorder keeps running.
      isRecording: () => stream.active && recorder.state === 'recording',
      finish() {
        if (recorder.state === 'inactive') return Promise.resolve();
        return new Promise<void>((done) => {
          recorder.addEventListener('stop', () => done(), { once: true });
          recorder.addEventListener('error', () => done(), { once: true });
          recorder.stop();
        });
      },
      release() {
        if (released) return;
        released = true;
        if (recorder.state !== 'inactive') recorder.stop();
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
