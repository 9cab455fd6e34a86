// The wake socket and speech output in Chromium against the stand-in Bridge, with a fake
// microphone playing generated speech in a loop.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startStandin, type Standin } from '../standin/server';
import { makeSpeechWav, type SpeechWav } from './fixtures/voiceAudio';
import { liveTracks, logOf, openVoicePage } from './fixtures/voicePage';
import { launchBrowser, serveModules, type LaunchedBrowser, type Served } from './harness';

let standin: Standin;
let modules: Served;
let microphone: SpeechWav;
let browser: LaunchedBrowser;

beforeAll(async () => {
  microphone = makeSpeechWav('Hey Kesto, what is on my calendar?', 0.5, 0.5);
  [standin, modules, browser] = await Promise.all([
    startStandin({ port: 0, key: 'voice-key' }),
    serveModules(),
    launchBrowser({ fakeAudioCapture: microphone.path }),
  ]);
});

afterAll(async () => {
  await Promise.all([browser?.close(), modules?.close(), standin?.close()]);
  microphone?.remove();
});

const voicePage = () => openVoicePage(browser, modules, standin);
// Two cores shared with everything else: waits are generous, the figures checked are exact.
const patiently = { timeout: 10_000 };

describe('wake channel and speech output in the browser', () => {
  it('streams PCM to the wake socket after the key, passes wakes on and reconnects after a loss', async () => {
    const page = await voicePage();
    await page.evaluate(() => window.voicePage.openWake());
    await expect.poll(() => logOf(page), patiently).toContain('status listening for wake word');
    await expect.poll(() => standin.control.wakeStats().frames, patiently).toBeGreaterThanOrEqual(3);

    const rate = await page.evaluate(() => window.voicePage.sampleRate());
    const stats = standin.control.wakeStats();
    expect(stats.firstMessage).toEqual({ key: 'voice-key' });
    expect(stats.bytes / stats.frames).toBe(Math.floor(4096 / (rate / 16000)) * 2);

    standin.control.emitWake('turn on the lights');
    standin.control.emitWake();
    await expect.poll(() => logOf(page), patiently).toEqual(expect.arrayContaining(['wake turn on the lights', 'wake ']));

    const port = standin.port;
    await standin.close();
    await expect.poll(() => logOf(page), patiently).toContain('status wake connection lost');
    standin = await startStandin({ port, key: 'voice-key' });
    await expect
      .poll(async () => (await logOf(page)).filter((entry) => entry === 'status listening for wake word').length, patiently)
      .toBe(2);
    await expect.poll(() => standin.control.wakeStats().frames, patiently).toBeGreaterThan(0);

    await page.evaluate(() => window.voicePage.stopWake());
    expect(await liveTracks(page)).toBe(0);
    await expect.poll(async () => (await logOf(page)).at(-1), patiently).toBe('status wake connection lost');
    await page.close();
  });

  it('plays a synthesised clip and drives the level meter while it plays', async () => {
    standin.control.reset();
    const page = await voicePage();
    await page.evaluate(() => window.voicePage.speak('Hello there, this is your assistant speaking.'));
    // The page's own log says it played; a look while the short clip plays could come too late.
    await expect.poll(() => logOf(page), patiently).toEqual(['speaking', 'idle']);
    expect(await page.evaluate(() => window.voicePage.levelPeak())).toBeGreaterThan(0.3);
    expect(standin.control.requests({ method: 'POST', path: '/tts' })).toHaveLength(1);
    await page.close();
  });
});
