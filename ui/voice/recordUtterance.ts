// Hands-free recording: records until the speaker stops, deciding the end of speech itself.
import { createEarlyTranscriptions } from './earlyTranscription';
import { createEndpointer } from './endpointing';
import { openRecording, type OpenRecording } from './capture';

const TICK_MS = 50;

export interface UtteranceOptions {
  /** Empty or missing: the system default microphone. */
  micId?: string;
  maxMs?: number;
  silenceMs?: number;
  onLevel?: (rms: number) => void;
  /** Without it no early transcription is made. */
  transcribe?: (audio: Blob) => Promise<string>;
  /** Called once when the end of speech is decided, before the recorder stops. */
  onEndpoint?: () => void;
  /** Aborting ends the recording at once, releases the microphone and rejects. */
  signal?: AbortSignal;
}

export interface Utterance {
  blob: Blob;
  /** Present when an early transcription covered the recording and gave a non-empty text. */
  text?: string;
}

/** Records one utterance with end-of-speech detection (hands-free path after the wake word). */
export async function recordUtterance(
  options: UtteranceOptions = {},
  open: OpenRecording = openRecording,
): Promise<Utterance> {
  const { micId = '', maxMs = 20000, silenceMs = 2000, onLevel, transcribe, onEndpoint, signal } = options;
  signal?.throwIfAborted();
  const recording = await open(micId);
  try {
    // The abort may have come while the microphone was opening, before anyone listened for it.
    signal?.throwIfAborted();
    recording.start();
    const endpointer = createEndpointer(performance.now(), { silenceMs, maxMs });
    const early = transcribe && createEarlyTranscriptions(transcribe, endpointer.voiceLevel);

    await new Promise<void>((endOfSpeech, fail) => {
      const settle = (outcome: () => void) => {
        clearInterval(timer);
        signal?.removeEventListener('abort', abort);
        outcome();
      };
      const abort = () => settle(() => fail(signal?.reason));
      const timer = setInterval(() => {
        try {
          const level = recording.level();
          onLevel?.(level);
          const decision = endpointer.tick(performance.now(), level);
          if (decision.pause) early?.tryStart(recording);
          if (decision.end) settle(endOfSpeech);
        } catch (error) {
          settle(() => fail(error));
        }
      }, TICK_MS);
      signal?.addEventListener('abort', abort, { once: true });
    });

    onEndpoint?.();
    const usable = early?.covering(recording);
    await recording.finish();
    recording.release();
    const blob = recording.snapshot();
    const text = usable && (await usable.text);
    return text ? { blob, text } : { blob };
  } finally {
    recording.release();
  }
}
