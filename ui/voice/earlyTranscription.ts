// Transcriptions started during pauses, so a text is often ready when the recording ends. One is
// on its way at a time: a speech service answers them in turn, and a queue of them would hold up
// the one for the whole recording. Only the latest is remembered; a replaced one's result is never
// read.

const MIN_CHUNKS = 3;

/** What an early transcription reads of the recording. */
export interface EarlyRecording {
  chunkCount(): number;
  snapshot(): Blob;
  /** The loudest level (RMS, full scale 1) of what was recorded after the first `chunks` chunks. */
  loudestAfter(chunks: number): number;
}

export interface EarlyTranscription {
  chunkCount: number;
  /** Never rejects: a failed transcription yields an empty text. */
  text: Promise<string>;
}

export interface EarlyTranscriptions {
  /**
   * In a pause: starts one on the recording so far, unless one is on its way, too little was
   * recorded, or the remembered one already holds all that was said.
   */
  tryStart(recording: EarlyRecording): void;
  /** The remembered transcription when nothing as loud as voice was recorded after it began. */
  covering(recording: EarlyRecording): EarlyTranscription | undefined;
}

/** `voiceLevel`: the level from which sound counts as voice. */
export function createEarlyTranscriptions(
  transcribe: (audio: Blob) => Promise<string>,
  voiceLevel: () => number,
): EarlyTranscriptions {
  let remembered: EarlyTranscription | undefined;
  let onItsWay = false;
  const holdsAllSaid = (recording: EarlyRecording) =>
    remembered !== undefined && recording.loudestAfter(remembered.chunkCount) <= voiceLevel();
  return {
    tryStart(recording) {
      const chunkCount = recording.chunkCount();
      if (onItsWay || chunkCount < MIN_CHUNKS || chunkCount <= (remembered?.chunkCount ?? 0)) return;
      if (holdsAllSaid(recording)) return;
      const audio = recording.snapshot();
      onItsWay = true;
      const text = Promise.resolve(audio).then(transcribe).catch(() => '');
      remembered = { chunkCount, text };
      void text.then(() => (onItsWay = false));
    },
    covering: (recording) => (holdsAllSaid(recording) ? remembered : undefined),
  };
}
