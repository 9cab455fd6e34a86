import { afterEach, describe, expect, it, vi } from 'vitest';
import { createAudioPlayer } from './media';

afterEach(() => vi.restoreAllMocks());

describe('audio player', () => {
  it.each([
    ['a refused start', (audio: HTMLAudioElement) => audio.play().catch(() => {})],
    ['the end of the clip', async (audio: HTMLAudioElement) => void audio.dispatchEvent(new Event('ended'))],
    ['a pause', async (audio: HTMLAudioElement) => void audio.dispatchEvent(new Event('pause'))],
  ])("gives the clip's address back after %s", async (_case, stop) => {
    vi.spyOn(HTMLMediaElement.prototype, 'play').mockRejectedValue(new DOMException('not allowed', 'NotAllowedError'));
    const revoke = vi.spyOn(URL, 'revokeObjectURL');
    const audio = createAudioPlayer(new ArrayBuffer(8));
    expect(revoke).not.toHaveBeenCalled();
    await stop(audio);
    expect(revoke).toHaveBeenCalledWith(audio.src);
  });

  it('passes a refusal on to the caller', async () => {
    vi.spyOn(HTMLMediaElement.prototype, 'play').mockRejectedValue(new DOMException('not allowed', 'NotAllowedError'));
    await expect(createAudioPlayer(new ArrayBuffer(8)).play()).rejects.toThrow('not allowed');
  });
});
