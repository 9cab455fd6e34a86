// The wake socket and speech output in Chromium against the stand-in Bridge, with a fake
// microphone playing generated speech in a loop.
import { describe, expect, it } from 'vitest';
import { startStandin } from '../standin/server';
import { liveTracks, logOf, openVoicePage } from './fixtures/voicePage';
import { useRig } from './harness';

const rig = useRig({
  serve: 'modules',
  standin: { port: 0, key: 'voice-key' },
  microphone: { text: 'Hey Kesto, what is on my calendar?', silenceBeforeS: 0.5, silenceAfterS: 0.5 },
});

const voicePage = () => openVoicePage(rig);
// Two cores shared with everything else: waits are generous, the figures checked are exact.
const patiently = { timeout: 10_000 };

describe('wake channel and speech output in the browser', () => {
  it('streams PCM to the wake socket after the key, passes wakes on and reconnects after a loss', async () => {
    const page = await voicePage();
    await page.evaluate(() => window.voicePage.openWake());
    await expect.poll(() => logOf(page), patiently).toContain('status listening for wake word');
    await expect.poll(() => rig.standin.control.wakeStats().frames, patiently).toBeGreaterThanOrEqual(3);

    const rate = await page.evaluate(() => window.voicePage.sampleRate());
    const stats = rig.standin.control.wakeStats();
    expect(stats.firstMessage).toEqual({ key: 'voice-key' });
    expect(stats.bytes / stats.frames).toBe(Math.floor(4096 / (rate / 16000)) * 2);

    rig.standin.control.emitWake('turn on the lights');
    rig.standin.control.emitWake();
    await expect.poll(() => logOf(page), patiently).toEqual(expect.arrayContaining(['wake turn on the lights', 'wake ']));

    const port = rig.standin.port;
    await rig.standin.close();
    await expect.poll(() => logOf(page), patiently).toContain('status wake connection lost');
    rig.standin = await startStandin({ port, key: 'voice-key' });
    await expect
      .poll(async () => (await logOf(page)).filter((entry) => entry === 'status listening for wake word').length, patiently)
      .toBe(2);
    await expect.poll(() => rig.standin.control.wakeStats().frames, patiently).toBeGreaterThan(0);

    await page.evaluate(() => window.voicePage.stopWake());
    expect(await liveTracks(page)).toBe(0);
    await expect.poll(async () => (await logOf(page)).at(-1), patiently).toBe('status wake connection lost');
    await page.close();
  });

  it('plays a synthesised clip and drives the level meter while it plays', async () => {
    rig.standin.control.reset();
    const page = await voicePage();
    await page.evaluate(() => window.voicePage.speak('Hello there, this is your assistant speaking.'));
    // The page's own log says it played; a look while the short clip plays could come too late.
    await expect.poll(() => logOf(page), patiently).toEqual(['speaking', 'idle']);
    expect(await page.evaluate(() => window.voicePage.levelPeak())).toBeGreaterThan(0.3);
    expect(rig.standin.control.requests({ method: 'POST', path: '/tts' })).toHaveLength(1);
    await page.close();
  });
});
