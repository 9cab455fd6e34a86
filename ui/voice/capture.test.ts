import { describe, expect, it } from 'vitest';
import { createOpenRecording } from './capture';
import { createMicrophoneHub, type MicrophoneListener, type MicrophoneSource } from './microphone';

const block = (...samples: number[]) => ({ pcm: Int16Array.from(samples), lost: 0 });

async function samplesOf(wav: Blob) {
  return Array.from(new Int16Array((await wav.arrayBuffer()).slice(44)));
}

describe('a recording', () => {
  it('keeps what a capture started at the press hands over as it opens, and every block after', async () => {
    let listener: MicrophoneListener | undefined;
    // The host's capture began at the press; claiming it delivers the blocks it holds before the answer.
    const source: MicrophoneSource = async (_micId, to) => {
      listener = to;
      to.block(block(1, 2));
      to.block(block(3));
      return { close() {}, settle: async () => {} };
    };
    const recording = await createOpenRecording(createMicrophoneHub(() => source))('');
    recording.start();
    listener?.block(block(4, 5));
    await recording.finish();
    recording.release();
    listener?.block(block(6));
    expect(await samplesOf(recording.snapshot())).toEqual([1, 2, 3, 4, 5]);
  });

  // Blocks of 16 samples (1 ms): its first half the samples `a`, its second half `b`.
  const halves = (a: number, b: number, at: number) => ({ ...block(...new Array(8).fill(a), ...new Array(8).fill(b)), at });
  it.each([
    ['before the page heard of the press', [halves(6, 6, 999), halves(8, 9, 1000)], 1000.5, [halves(7, 7, 1001)], [9, 7]],
    ['after the page heard of the press', [halves(6, 6, 999)], 1000.5, [halves(8, 9, 1000), halves(7, 7, 1001)], [9, 7]],
    ['for a press of unknown time', [halves(6, 6, 999)], undefined, [halves(8, 9, 1000)], [8, 9]],
  ])('joining an open capture keeps what was said from the press, its block taken %s', async (_case, before, since, after, kept) => {
    let listener: MicrophoneListener | undefined;
    const hub = createMicrophoneHub(() => async (_micId, to) => {
      listener = to;
      return { close() {}, settle: async () => {} };
    });
    const wake = await hub.listen('', { block() {}, ended() {} });
    before.forEach((taken) => listener?.block(taken));
    const recording = await createOpenRecording(hub)('', since);
    recording.start();
    after.forEach((taken) => listener?.block(taken));
    await recording.finish();
    expect([...new Set(await samplesOf(recording.snapshot()))]).toEqual(kept);
    recording.release();
    wake.close();
  });
});
