// Which way recordings are made here, found out by the first one and then kept: the platform's
// recorder where its chunks hold real data, else the microphone's samples as WAV. WebKitGTK with
// GStreamer 1.22 claims "audio/mp4" but hands out empty chunks; its Web Audio works.
import type { ChunkSource, RecorderChunks } from './chunks';

export type RecordingPath = 'compressed' | 'samples';

export interface PathMemory {
  known(): RecordingPath | undefined;
  remember(path: RecordingPath): void;
}

export function createPathMemory(): PathMemory {
  let path: RecordingPath | undefined;
  return {
    known: () => path,
    remember(value) {
      path = value;
    },
  };
}

/** Past this without a chunk the recorder is asked for one, so a broken one shows itself. */
export const ASK_RECORDER_MS = 600;
/** How long the end of a recording waits for a recorder that has not told yet. */
export const VERDICT_WAIT_MS = 1500;

const WEBM_MAGIC = [0x1a, 0x45, 0xdf, 0xa3];
const MP4_BOX = [0x66, 0x74, 0x79, 0x70]; // "ftyp" after the box size

/** Whether a recorder's first chunk begins a real webm or mp4 file. */
export async function holdsRecording(chunk: Blob): Promise<boolean> {
  if (chunk.size < 8) return false;
  const head = new Uint8Array(await chunk.slice(0, 8).arrayBuffer());
  const at = (offset: number, bytes: number[]) => bytes.every((byte, i) => head[offset + i] === byte);
  return at(0, WEBM_MAGIC) || at(4, MP4_BOX);
}

/**
 * The first recording on a platform: the recorder and the sample capture run side by side until
 * the recorder's first chunk tells whether it works; the other one is then stopped and the
 * answer kept. Until then chunks and snapshots are the samples', which miss nothing.
 */
export function trialChunks(recorder: RecorderChunks, samples: ChunkSource, memory: PathMemory): ChunkSource {
  let chosen: ChunkSource | undefined;
  let ask: ReturnType<typeof setTimeout> | undefined;
  let finished: Promise<void> | undefined;
  const verdict = recorder.firstChunk.then(
    async (chunk): Promise<RecordingPath> => (chunk && (await holdsRecording(chunk)) ? 'compressed' : 'samples'),
  );
  const decide = (path: RecordingPath) => {
    if (chosen) return;
    clearTimeout(ask);
    memory.remember(path);
    chosen = path === 'compressed' ? recorder : samples;
    (path === 'compressed' ? samples : recorder).stop();
  };
  void verdict.then(decide);
  const current = () => chosen ?? samples;

  return {
    chunkCount: () => current().chunkCount(),
    snapshot: () => current().snapshot(),
    start() {
      recorder.start();
      samples.start();
      ask = setTimeout(() => recorder.requestData(), ASK_RECORDER_MS);
    },
    isRecording: () => !finished && current().isRecording(),
    finish() {
      finished ??= (async () => {
        if (!chosen) {
          // Stopping makes the recorder hand over its last chunk, which may be its first.
          void recorder.finish();
          let timer: ReturnType<typeof setTimeout> | undefined;
          const late = new Promise<RecordingPath>((give) => (timer = setTimeout(() => give('samples'), VERDICT_WAIT_MS)));
          decide(await Promise.race([verdict, late]));
          clearTimeout(timer);
        }
        await current().finish();
      })();
      return finished;
    },
    stop() {
      clearTimeout(ask);
      recorder.stop();
      samples.stop();
    },
  };
}
