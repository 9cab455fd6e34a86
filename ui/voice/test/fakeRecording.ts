// A scripted stand-in for a microphone recording, driven by Vitest's fake timers: the level
// follows a script of time since opening, and a chunk arrives every 250 ms while recording.
import type { OpenRecording, Recording } from '../capture';

export interface FakeRecording extends Recording {
  events: string[];
  released: boolean;
  /** The recorder stops by itself, as when the microphone is unplugged. */
  interrupt(): void;
}

export function fakeMicrophone(levelAt: (ms: number) => number) {
  const opened: FakeRecording[] = [];
  let failure: Error | undefined;
  const open: OpenRecording = async () => {
    if (failure) throw failure;
    const openedAt = performance.now();
    let chunks = 0;
    // The level each chunk was recorded at.
    const chunkLevels: number[] = [];
    const addChunk = () => {
      chunks += 1;
      chunkLevels.push(levelAt(performance.now() - openedAt));
    };
    let chunkTimer: ReturnType<typeof setInterval> | undefined;
    const recording: FakeRecording = {
      events: [],
      released: false,
      level: () => levelAt(performance.now() - openedAt),
      chunkCount: () => chunks,
      loudestAfter: (count) => Math.max(0, ...chunkLevels.slice(count)),
      snapshot: () => new Blob([`chunks:${chunks}`], { type: 'audio/webm' }),
      start() {
        recording.events.push('start');
        chunkTimer = setInterval(addChunk, 250);
      },
      isRecording: () => chunkTimer !== undefined,
      async finish() {
        recording.events.push('finish');
        clearInterval(chunkTimer);
        chunkTimer = undefined;
        await new Promise((done) => setTimeout(done, 20));
        addChunk(); // the recorder's last chunk
      },
      interrupt() {
        recording.events.push('interrupted');
        clearInterval(chunkTimer);
        chunkTimer = undefined;
      },
      release() {
        if (!recording.released) recording.events.push('release');
        clearInterval(chunkTimer);
        recording.released = true;
      },
    };
    opened.push(recording);
    return recording;
  };
  return {
    open,
    opened,
    failWith(error: Error) {
      failure = error;
    },
  };
}

export const chunksOf = async (blob: Blob) => Number((await blob.text()).split(':')[1]);
