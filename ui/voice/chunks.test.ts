import { afterEach, describe, expect, it, vi } from 'vitest';
import { createPcmChunks, recorderChunks } from './chunks';

describe('createPcmChunks', () => {
  it('counts 250 ms of 16 kHz sound as a chunk, the shorter last one once the recording is over', async () => {
    const pcm = createPcmChunks(48000);
    // 4096 samples at 48 kHz give 1365 at 16 kHz; 3 blocks are 4095, short of the second chunk.
    for (let i = 0; i < 3; i++) pcm.add(new Float32Array(4096).fill(0.5));
    expect([pcm.chunkCount(false), pcm.chunkCount(true)]).toEqual([1, 2]);
    pcm.add(new Float32Array(4096));
    expect([pcm.chunkCount(false), pcm.chunkCount(true)]).toEqual([1, 2]);

    const wav = pcm.wav();
    expect(wav.size).toBe(44 + 4 * 1365 * 2);
    const samples = new Int16Array(await wav.arrayBuffer(), 44);
    expect([samples[0], samples[3 * 1365 - 1], samples[3 * 1365]]).toEqual([16383, 16383, 0]);
  });
});

// Enough of the platform's recorder to drive: the test fires its events.
class FakeMediaRecorder extends EventTarget {
  static last: FakeMediaRecorder;
  state: 'inactive' | 'recording' = 'inactive';
  calls: string[] = [];
  constructor(
    readonly stream: MediaStream,
    readonly options: MediaRecorderOptions,
  ) {
    super();
    FakeMediaRecorder.last = this;
  }
  start(timeslice: number) {
    this.calls.push(`start ${timeslice}`);
    this.state = 'recording';
  }
  stop() {
    this.calls.push('stop');
    this.state = 'inactive';
  }
  requestData() {
    this.calls.push('requestData');
  }
  chunk(bytes: number) {
    this.dispatchEvent(Object.assign(new Event('dataavailable'), { data: new Blob([new Uint8Array(bytes)]) }));
  }
}

describe('recorderChunks', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('keeps non-empty chunks in order, tells its first chunk, and finishes once it has stopped', async () => {
    vi.stubGlobal('MediaRecorder', FakeMediaRecorder);
    const chunks = recorderChunks({} as MediaStream, 'audio/webm');
    const recorder = FakeMediaRecorder.last;
    expect(recorder.options).toEqual({ mimeType: 'audio/webm' });
    chunks.start();
    recorder.chunk(0);
    recorder.chunk(3);
    recorder.chunk(5);
    expect((await chunks.firstChunk)?.size).toBe(0);
    expect([chunks.chunkCount(), chunks.snapshot().size, chunks.snapshot().type]).toEqual([2, 8, 'audio/webm']);

    let finished = false;
    const finishing = chunks.finish();
    expect(chunks.finish()).toBe(finishing);
    void finishing.then(() => (finished = true));
    expect(chunks.isRecording()).toBe(false);
    recorder.chunk(2);
    await Promise.resolve();
    expect(finished).toBe(false);
    recorder.dispatchEvent(new Event('stop'));
    await finishing;
    expect(chunks.chunkCount()).toBe(3);
    expect(recorder.calls).toEqual(['start 250', 'stop']);
  });

  it.each([
    ['stops', (r: FakeMediaRecorder) => r.dispatchEvent(new Event('stop'))],
    ['fails', (r: FakeMediaRecorder) => r.dispatchEvent(new Event('error'))],
  ])('has no first chunk when the recorder %s without one', async (_case, end) => {
    vi.stubGlobal('MediaRecorder', FakeMediaRecorder);
    const chunks = recorderChunks({} as MediaStream, 'audio/mp4');
    chunks.start();
    const finishing = chunks.finish();
    end(FakeMediaRecorder.last);
    await finishing;
    expect(await chunks.firstChunk).toBeUndefined();
  });
});
