import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ChunkSource, RecorderChunks } from './chunks';
import { ASK_RECORDER_MS, createPathMemory, holdsRecording, trialChunks, VERDICT_WAIT_MS } from './recordingPath';

const bytes = (...values: number[]) => new Blob([new Uint8Array(values)]);
const WEBM = bytes(0x1a, 0x45, 0xdf, 0xa3, 0x9f, 0x42, 0x86, 0x81, 1);
const MP4 = bytes(0, 0, 0, 0x1c, 0x66, 0x74, 0x79, 0x70, 0x69, 0x73, 0x6f, 0x6d);

describe('holdsRecording', () => {
  it.each([
    ['a webm header', WEBM, true],
    ['an mp4 header', MP4, true],
    ['an empty chunk', new Blob([]), false],
    ['bytes of no container', bytes(1, 2, 3, 4, 5, 6, 7, 8, 9), false],
    ['a cut-off webm header', bytes(0x1a, 0x45, 0xdf, 0xa3), false],
  ])('%s: %s', async (_case, chunk, holds) => {
    expect(await holdsRecording(chunk)).toBe(holds);
  });
});

// A recorder whose chunks the test hands out; `answerAtStop` is what it delivers when stopped.
function fakeRecorder(answerAtStop: Blob | 'nothing' | 'never') {
  const events: string[] = [];
  const chunks: Blob[] = [];
  let first: (chunk: Blob | undefined) => void = () => {};
  const deliver = (chunk: Blob) => {
    first(chunk);
    if (chunk.size > 0) chunks.push(chunk);
  };
  let finished: Promise<void> | undefined;
  const recorder: RecorderChunks & { deliver(chunk: Blob): void; events: string[] } = {
    events,
    deliver,
    firstChunk: new Promise((resolve) => (first = resolve)),
    chunkCount: () => chunks.length,
    snapshot: () => new Blob(chunks),
    start: () => events.push('recorder start'),
    isRecording: () => !finished,
    requestData: () => events.push('recorder asked'),
    finish() {
      events.push('recorder finish');
      finished ??= new Promise<void>((done) => {
        if (answerAtStop === 'never') return;
        setTimeout(() => {
          if (answerAtStop === 'nothing') first(undefined);
          else deliver(answerAtStop);
          done();
        }, 100);
      });
      return finished;
    },
    stop: () => events.push('recorder stop'),
  };
  return recorder;
}

function fakeSamples(events: string[]): ChunkSource {
  let over = false;
  return {
    chunkCount: () => (over ? 9 : 8),
    snapshot: () => new Blob(['samples'], { type: 'audio/wav' }),
    start: () => events.push('samples start'),
    isRecording: () => !over,
    finish: async () => {
      events.push('samples finish');
      over = true;
    },
    stop: () => events.push('samples stop'),
  };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function trial(answerAtStop: Blob | 'nothing' | 'never' = 'nothing') {
  const recorder = fakeRecorder(answerAtStop);
  const memory = createPathMemory();
  const chunks = trialChunks(recorder, fakeSamples(recorder.events), memory);
  chunks.start();
  return { recorder, memory, chunks, events: recorder.events };
}

describe('the first recording finds out how this platform records', () => {
  it('keeps the recorder once its first chunk holds a real file, and stops the samples', async () => {
    const { recorder, memory, chunks, events } = trial();
    expect(chunks.snapshot().type).toBe('audio/wav'); // nothing is lost while it is open
    recorder.deliver(WEBM);
    await vi.advanceTimersByTimeAsync(0);

    expect(memory.known()).toBe('compressed');
    expect(events).toEqual(['recorder start', 'samples start', 'samples stop']);
    recorder.deliver(bytes(7, 7));
    expect(chunks.chunkCount()).toBe(2);
    await vi.advanceTimersByTimeAsync(ASK_RECORDER_MS);
    expect(events).not.toContain('recorder asked');
    const finishing = chunks.finish();
    await vi.advanceTimersByTimeAsync(100);
    await finishing;
    expect(events.at(-1)).toBe('recorder finish');
  });

  it.each([
    ['an empty chunk', new Blob([])],
    ['bytes of no container', bytes(1, 2, 3, 4, 5, 6, 7, 8, 9)],
  ])('asks a silent recorder after a while and keeps the samples when it answers %s', async (_case, chunk) => {
    const { recorder, memory, chunks, events } = trial();
    await vi.advanceTimersByTimeAsync(ASK_RECORDER_MS - 1);
    expect(events).not.toContain('recorder asked');
    await vi.advanceTimersByTimeAsync(1);
    expect(events).toContain('recorder asked');
    recorder.deliver(chunk);
    await vi.advanceTimersByTimeAsync(0);

    expect(memory.known()).toBe('samples');
    expect(events.slice(-1)).toEqual(['recorder stop']);
    const finishing = chunks.finish();
    expect(chunks.isRecording()).toBe(false);
    await finishing;
    expect(events.slice(-1)).toEqual(['samples finish']);
    expect([chunks.chunkCount(), chunks.snapshot().type]).toEqual([9, 'audio/wav']);
  });

  it.each([
    ['a real file when stopped (a short hold)', WEBM, 100, 'compressed'],
    ['nothing when stopped', 'nothing' as const, 100, 'samples'],
    ['never', 'never' as const, VERDICT_WAIT_MS, 'samples'],
  ])('at the end of an undecided recording, a recorder that answers %s', async (_case, answer, waited, path) => {
    const { memory, chunks, events } = trial(answer);
    const startedAt = performance.now();
    let doneAt = 0;
    void chunks.finish().then(() => (doneAt = performance.now()));
    expect(chunks.finish()).toBe(chunks.finish());
    await vi.advanceTimersByTimeAsync(VERDICT_WAIT_MS + 10);

    expect(memory.known()).toBe(path);
    expect(doneAt - startedAt).toBe(waited);
    expect(events.filter((e) => e.endsWith('finish'))).toEqual(
      path === 'compressed' ? ['recorder finish', 'recorder finish'] : ['recorder finish', 'samples finish'],
    );
  });
});
