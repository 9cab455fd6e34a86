import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { OpenRecording } from './capture';
import { recordUtterance, type Utterance, type UtteranceOptions } from './recordUtterance';
import { chunksOf, fakeMicrophone } from './test/fakeRecording';

const speechUntil = (ms: number) => (t: number) => (t <= ms ? 0.1 : 0.001);

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

async function record(levelAt: (t: number) => number, options: UtteranceOptions = {}) {
  const mic = fakeMicrophone(levelAt);
  const startedAt = performance.now();
  const events: string[] = [];
  const pending = recordUtterance(
    {
      onEndpoint: () => {
        events.push(`endpoint at ${performance.now() - startedAt}`);
        mic.opened[0].events.push('endpoint');
      },
      ...options,
    },
    mic.open,
  );
  const settled: Promise<{ result?: Utterance; error?: unknown }> = pending.then(
    (result) => ({ result }),
    (error: unknown) => ({ error }),
  );
  await vi.advanceTimersByTimeAsync(30000);
  const outcome = await settled;
  return { ...outcome, recording: mic.opened[0], events };
}

describe('recordUtterance', () => {
  it('ends after the trailing silence and uses the early text that covers the recording', async () => {
    const transcribe = vi.fn(async (audio: Blob) => `text of ${await chunksOf(audio)}`);
    const { result, recording, events } = await record(speechUntil(1000), { transcribe });

    expect(events).toEqual(['endpoint at 3050']);
    expect(recording.events).toEqual(['start', 'endpoint', 'finish', 'release']);
    // One early transcription when the pause began; the silence after it adds nothing said.
    const covered = await Promise.all(transcribe.mock.calls.map(([audio]) => chunksOf(audio)));
    expect(covered).toEqual([6]);
    expect(await chunksOf(result!.blob)).toBe(13);
    expect(result!.text).toBe('text of 6');
  });

  it.each([
    ['an early text that is empty', async () => ''],
    ['an early transcription that failed', async () => Promise.reject(new Error('STT 500'))],
  ])('yields the recording alone after %s', async (_case, transcribe) => {
    const { result } = await record(speechUntil(1000), { transcribe });
    expect(result).toEqual({ blob: expect.any(Blob) });
  });

  it('ignores an early text that no longer covers the recording', async () => {
    // A pause, then talking until the time limit: the early text stops at the pause.
    const levelAt = (t: number) => (t <= 1000 || t > 1700 ? 0.1 : 0.001);
    const transcribe = vi.fn(async () => 'only the start');
    const { result, events } = await record(levelAt, { transcribe, maxMs: 4000 });
    expect(events).toEqual(['endpoint at 4050']);
    expect(transcribe).toHaveBeenCalled();
    expect(result).toEqual({ blob: expect.any(Blob) });
  });

  it('gives up after 6 s without voice, passing every level on', async () => {
    const onLevel = vi.fn();
    const transcribe = vi.fn(async () => 'never');
    const { result, events } = await record(() => 0.002, { onLevel, transcribe });
    expect(events).toEqual(['endpoint at 6050']);
    expect(onLevel).toHaveBeenCalledTimes(121);
    expect(onLevel).toHaveBeenLastCalledWith(0.002);
    expect(transcribe).not.toHaveBeenCalled();
    expect(result).toEqual({ blob: expect.any(Blob) });
  });

  it('releases the microphone when a level callback throws', async () => {
    const { error, recording } = await record(speechUntil(1000), {
      onLevel: () => {
        throw new Error('boom');
      },
    });
    expect(error).toEqual(new Error('boom'));
    expect(recording.released).toBe(true);
  });

  it.each([
    ['while recording', 'later', ['start', 'release']],
    ['while the microphone opens', 'during open', ['release']],
  ] as const)('stops at once and releases the microphone when aborted %s', async (_case, when, steps) => {
    const controller = new AbortController();
    const abort = () => controller.abort(new Error('closed'));
    const mic = fakeMicrophone(() => 0.1);
    const open: OpenRecording = async (micId) => {
      if (when === 'during open') abort();
      return mic.open(micId);
    };
    if (when === 'later') setTimeout(abort, 500);
    const onEndpoint = () => mic.opened[0].events.push('endpoint');
    const settled = recordUtterance({ signal: controller.signal, onEndpoint }, open).then(
      () => 'recorded',
      (error: unknown) => error,
    );
    await vi.advanceTimersByTimeAsync(30000);
    expect(await settled).toEqual(new Error('closed'));
    expect(mic.opened[0].events).toEqual(steps);
  });

  it('passes on the failure to open the microphone', async () => {
    const mic = fakeMicrophone(() => 0);
    mic.failWith(new Error('Permission denied'));
    await expect(recordUtterance({}, mic.open)).rejects.toThrow('Permission denied');
  });
});
