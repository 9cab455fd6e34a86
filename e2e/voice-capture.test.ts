// Recording in Chromium with a fake microphone playing generated speech, against the stand-in
// Bridge: hands-free endpointing and push-to-talk.
import { describe, expect, it } from 'vitest';
import { liveTracks, logOf, openVoicePage } from './fixtures/voicePage';
import type { Page } from 'playwright-core';
import { useRig } from './harness';
import { PATIENCE_MS } from './page-helpers';

const rig = useRig({
  serve: 'modules',
  standin: { port: 0, key: 'voice-key' },
  microphone: {
    text: 'Please tell me how the business is doing today, and what is on my calendar this afternoon.',
    silenceBeforeS: 0,
    silenceAfterS: 30,
    once: true,
  },
});

const voicePage = () => openVoicePage(rig);
const patiently = { timeout: PATIENCE_MS };

/** Keeps the button held until the page has recorded `chunks` chunks of 250 ms. */
const holdFor = (page: Page, chunks: number) =>
  expect.poll(() => page.evaluate(() => window.voicePage.heldChunks()), patiently).toBeGreaterThanOrEqual(chunks);

describe('recording in the browser', () => {
  it('ends a hands-free recording by itself after the speech and transcribes it at the Bridge', async () => {
    rig.standin.control.setTranscript('how is the business doing');
    const page = await voicePage();
    const result = await page.evaluate(() => window.voicePage.recordUtterance());

    // Bounded by what the page itself heard, since the fake microphone may start its clip before
    // the recording does: voice over most of the speech (so no pause inside it ended the
    // recording), and the end at least 2 s after the last voice tick. A busy machine only makes
    // the end later; how soon after the silence it comes is checked with fake timers in the unit
    // tests. The 20 s ceiling counts from the same start, so an end before it was the silence's.
    expect(result.peakLevel).toBeGreaterThan(0.02);
    expect(result.firstVoiceAt).toBeDefined();
    expect(result.lastVoiceAt - result.firstVoiceAt!).toBeGreaterThan(rig.microphone.speechMs / 2);
    expect(result.endpointAt - result.lastVoiceAt).toBeGreaterThanOrEqual(2000);
    expect(result.endpointAt).toBeLessThan(20_000);
    expect(result).toMatchObject({ text: 'how is the business doing', type: 'audio/wav' });
    // 16 kHz 16-bit mono: 32000 bytes a second of the recording, which outlasts the speech.
    expect(result.size).toBeGreaterThan(44 + (rig.microphone.speechMs / 1000) * 32000);
    const uploads = rig.standin.control.requests({ method: 'POST', path: '/stt' });
    expect(uploads.length).toBeGreaterThan(0);
    for (const upload of uploads) {
      expect(upload.body).toEqual({
        fields: {},
        files: [{ field: 'audio', name: 'a.wav', type: 'audio/wav', size: expect.any(Number) }],
      });
    }
    expect(await liveTracks(page)).toBe(0);
    await page.close();
  });

  it('records push-to-talk while held and sends the transcript', async () => {
    rig.standin.control.reset();
    rig.standin.control.setTranscript('push to talk works');
    const page = await voicePage();
    await page.evaluate(() => window.voicePage.startPushToTalk());
    expect(await liveTracks(page)).toBe(1);
    await holdFor(page, 6);
    await page.evaluate(() => window.voicePage.stopPushToTalk());

    const log = await logOf(page);
    const [transcriptions, screenChanges] = [
      log.filter((entry) => entry.startsWith('transcribe audio/wav')),
      log.filter((entry) => !entry.startsWith('transcribe')),
    ];
    expect(screenChanges).toEqual([
      'stopSpeech',
      'recording true',
      'listening',
      'recording false',
      'thinking',
      'send push to talk works',
    ]);
    expect(transcriptions).not.toEqual([]);
    expect(await liveTracks(page)).toBe(0);
    await page.close();
  });

  it('ends a hold whose microphone goes away, releasing it, and records again on the next press', async () => {
    rig.standin.control.reset();
    rig.standin.control.setTranscript('the microphone is back');
    const page = await voicePage();
    await page.evaluate(() => window.voicePage.startPushToTalk());
    await holdFor(page, 2);
    await page.evaluate(() => window.voicePage.unplugMicrophone());
    await expect.poll(() => logOf(page), patiently).toContain('notice Microphone: the recording stopped by itself');
    expect(await logOf(page)).toEqual([
      'stopSpeech',
      'recording true',
      'listening',
      'recording false',
      'idle',
      'notice Microphone: the recording stopped by itself',
    ]);
    await expect.poll(() => page.evaluate(() => window.voicePage.openContexts()), patiently).toBe(0);
    expect(rig.standin.control.requests({ method: 'POST', path: '/stt' })).toEqual([]);

    await page.evaluate(() => window.voicePage.startPushToTalk());
    expect(await liveTracks(page)).toBe(1);
    await holdFor(page, 3);
    await page.evaluate(() => window.voicePage.stopPushToTalk());
    expect((await logOf(page)).filter((entry) => !entry.startsWith('transcribe')).slice(6)).toEqual([
      'stopSpeech',
      'recording true',
      'listening',
      'recording false',
      'thinking',
      'send the microphone is back',
    ]);
    expect(await liveTracks(page)).toBe(0);
    await expect.poll(() => page.evaluate(() => window.voicePage.openContexts()), patiently).toBe(0);
    await page.close();
  });

});
