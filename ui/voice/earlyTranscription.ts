// Transcriptions started during pauses, so a text is often ready when the recording ends.
// Only the latest one is remembered; a replaced one's result is never read.

const MIN_CHUNKS = 3;

export interface EarlyTranscription {
  chunkCount: number;
  /** Never rejects: a failed transcription yields an empty text. */
  text: Promise<string>;
}

export interface EarlyTranscriptions {
  /** Starts one on the snapshot when enough chunks exist and they differ from the remembered one's. */
  tryStart(chunkCount: number, snapshot: () => Blob): void;
  /** The remembered transcription when it covers all but at most one of `totalChunks`. */
  covering(totalChunks: number): EarlyTranscription | undefined;
}

export function createEarlyTranscriptions(transcribe: (audio: Blob) => Promise<string>): EarlyTranscriptions {
  let remembered: EarlyTranscription | undefined;
  return {
    tryStart(chunkCount, snapshot) {
      if (chunkCount < MIN_CHUNKS || chunkCount === remembered?.chunkCount) return;
      remembered = { chunkCount, text: transcribe(snapshot()).catch(() => '') };
    },
    covering(totalChunks) {
      return remembered && remembered.chunkCount >= totalChunks - 1 ? remembered : undefined;
    },
  };
}
