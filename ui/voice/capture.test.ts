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

  it('joining an open capture keeps only what comes after it joined', async () => {
    let listener: MicrophoneListener | undefined;
    const hub = createMicrophoneHub(() => async (_micId, to) => {
      listener = to;
      return { close() {}, settle: async () => {} };
    });
    const wake = await hub.listen('', { block() {}, ended() {} });
    listener?.block(block(9, 9));
    const recording = await createOpenRecording(hub)('');
    recording.start();
    listener?.block(block(7));
    await recording.finish();
    expect(await samplesOf(recording.snapshot())).toEqual([7]);
    recording.release();
    wake.close();
  });
});
