import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { reportSpeechLevel, resetLevel } from './level';
import { clipLevels, trackPlaybackLevel, type DecodedClip } from './playbackLevel';

vi.mock('./level', () => ({ reportSpeechLevel: vi.fn(), resetLevel: vi.fn() }));

class FakePlayer extends EventTarget {
  ended = false;
  paused = false;
  currentTime = 0;
  play = () => Promise.resolve();
  pause() {
    this.paused = true;
    this.dispatchEvent(new Event('pause'));
  }
}

/** 16 kHz mono: 400 samples per 25 ms frame; each frame a constant amplitude. */
function clipOf(amplitudes: number[], lastFrameLength = 400): DecodedClip {
  const samples = new Float32Array(400 * (amplitudes.length - 1) + lastFrameLength);
  amplitudes.forEach((a, frame) => samples.fill(a, frame * 400, frame * 400 + 400));
  return { sampleRate: 16000, getChannelData: () => samples };
}

describe('clipLevels', () => {
  it.each([
    ['16 kHz, a short last frame', 16000, 1000, 3],
    ['44.1 kHz frames of 1102 samples', 44100, 2205, 3],
    ['a tiny rate still has 1-sample frames', 10, 3, 3],
    ['an empty clip has no frames', 48000, 0, 0],
  ])('%s', (_case, sampleRate, length, frameCount) => {
    expect(clipLevels(new Float32Array(length).fill(0.5), sampleRate).frames.length).toBe(frameCount);
  });

  it('scales so the loudest frame reads 0.92 and ignores near-silent clips', () => {
    const loud = clipLevels(clipOf([0.1, -0.4, 0.2], 100).getChannelData(0), 16000);
    expect(Array.from(loud.frames)).toEqual([expect.closeTo(0.1, 6), expect.closeTo(0.4, 6), expect.closeTo(0.2, 6)]);
    expect(loud.gain * 0.4).toBeCloseTo(0.92, 6);
    expect(clipLevels(clipOf([0.02, 0.01]).getChannelData(0), 16000).gain).toBe(0);
  });
});

describe('trackPlaybackLevel', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.mocked(reportSpeechLevel).mockClear();
    vi.mocked(resetLevel).mockClear();
  });
  afterEach(() => vi.useRealTimers());

  it('reports the frame under the playback position every 40 ms, then stops and resets once paused', async () => {
    const player = new FakePlayer();
    trackPlaybackLevel(player, new ArrayBuffer(8), async () => clipOf([0.1, 0.4, 0.2]));
    await vi.advanceTimersByTimeAsync(0);

    player.currentTime = 0.03; // frame 1
    await vi.advanceTimersByTimeAsync(40);
    player.currentTime = 9; // past the end: the last frame
    await vi.advanceTimersByTimeAsync(40);
    expect(vi.mocked(reportSpeechLevel).mock.calls.map(([v]) => v)).toEqual([
      expect.closeTo(0.92, 5),
      expect.closeTo(0.46, 5),
    ]);

    player.pause();
    await vi.advanceTimersByTimeAsync(400);
    expect(reportSpeechLevel).toHaveBeenCalledTimes(2);
    expect(resetLevel).toHaveBeenCalledTimes(1);
  });

  it('notices an end without an event on its next lookup', async () => {
    const player = new FakePlayer();
    trackPlaybackLevel(player, new ArrayBuffer(8), async () => clipOf([0.3]));
    await vi.advanceTimersByTimeAsync(40);
    player.ended = true;
    await vi.advanceTimersByTimeAsync(400);
    expect(reportSpeechLevel).toHaveBeenCalledTimes(1);
    expect(resetLevel).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['bytes that do not decode', false, () => Promise.reject(new Error('EncodingError'))],
    ['a player that ended during decoding', true, async () => clipOf([0.3])],
  ])('reports nothing for %s', async (_case, ended, decode) => {
    const player = new FakePlayer();
    player.ended = ended;
    trackPlaybackLevel(player, new ArrayBuffer(8), decode);
    await vi.advanceTimersByTimeAsync(400);
    expect(reportSpeechLevel).not.toHaveBeenCalled();
  });
});
