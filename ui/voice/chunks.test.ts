import { describe, expect, it, vi } from 'vitest';
import { createPcmRecording } from './chunks';

const block = (values: number[], lost = 0) => ({ pcm: Int16Array.from(values), lost });
const ramp = (from: number, count: number) => Array.from({ length: count }, (_, i) => from + i);

describe('createPcmRecording', () => {
  it('keeps every sample in order and counts 250 ms of 16 kHz sound as a chunk, the shorter last one once over', async () => {
    const pcm = createPcmRecording();
    pcm.add(block(ramp(0, 3000)));
    pcm.add(block(ramp(3000, 4999)));
    expect([pcm.chunkCount(false), pcm.chunkCount(true)]).toEqual([1, 2]);
    pcm.add(block(ramp(7999, 1)));
    expect([pcm.chunkCount(false), pcm.chunkCount(true)]).toEqual([2, 2]);

    const wav = pcm.wav();
    expect(wav.size).toBe(44 + 8000 * 2);
    expect(Array.from(new Int16Array(await wav.arrayBuffer(), 44))).toEqual(ramp(0, 8000));
  });

  it('finds the loudest part recorded after a number of chunks, counting a part that straddles their end', () => {
    const pcm = createPcmRecording();
    const steady = (value: number, count: number) => block(Array.from({ length: count }, () => value));
    pcm.add(steady(16384, 4000));
    pcm.add(steady(3277, 5000));
    pcm.add(steady(0, 4000));
    const levels = [0, 1, 2, 3].map((chunks) => pcm.loudestAfter(chunks));
    expect(levels).toEqual([0.5, 0.1, 0.1, 0].map((level) => expect.closeTo(level, 4)));
  });

  it('measures the level of the latest samples heard, recorded or not', () => {
    const pcm = createPcmRecording();
    expect(pcm.latestLevel(1024)).toBe(0);
    pcm.level(Int16Array.from({ length: 2000 }, () => 16384));
    pcm.level(Int16Array.from({ length: 512 }, () => 0));
    expect(pcm.latestLevel(1024)).toBeCloseTo(Math.sqrt(0.5 * 0.25), 6);
    expect(pcm.latestLevel(512)).toBe(0);
    pcm.level(Int16Array.from({ length: 5000 }, (_, i) => (i % 2 ? 32767 : -32768)));
    expect(pcm.latestLevel(1024)).toBeCloseTo(1, 3);
  });

  it.each([
    ['no loss', [0, 0], undefined],
    ['3 % lost: within what passes quietly', [0, 300], undefined],
    ['5 % lost', [300, 200], 'Microphone: the recording lost 500 of 10000 samples (5.0 %)'],
  ])('tells a loss in the debug log only past a few percent: %s', (_case, losses, told) => {
    const log = vi.fn();
    const pcm = createPcmRecording(log);
    pcm.add(block(ramp(0, 5000 - losses[0]), losses[0]));
    pcm.add(block(ramp(0, 5000 - losses[1]), losses[1]));
    pcm.reportLoss();
    expect(pcm.lost()).toBe(losses[0] + losses[1]);
    expect(log.mock.calls).toEqual(told ? [[told]] : []);
  });
});
