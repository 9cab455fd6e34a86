// Recording in Chromium with a fake microphone playing generated speech, against the stand-in
// Bridge: hands-free endpointing and push-to-talk.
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
  microphone = makeSpeechWav('Please tell me how the business is doing today, and what is on my calendar this afternoon.', 0, 30);
  [standin, modules, browser] = await Promise.all([
    startStandin({ port: 0, key: 'voice-key' }),
    serveModules(),
    launchBrowser({ fakeAudioCapture: `${microphone.path}%noloop` }),
  ]);
});

afterAll(async () => {
  await Promise.all([browser?.close(), modules?.close(), standin?.close()]);
  microphone?.remove();
});

const voicePage = () => openVoicePage(browser, modules, standin);

describe('recording in the browser', () => {
  it('ends a hands-free recording by itself after the speech and transcribes it at the Bridge', async () => {
    standin.control.setTranscript('how is the business doing');
    const page = await voicePage();
    const result = await page.evaluate(() => window.voicePage.recordUtterance());

    // Voice was heard and the end came at least 2 s after its last tick, later than the 6 s
    // no-voice limit (the speech is long enough for that). A busy machine only makes it later;
    // how soon after the silence it comes is checked with fake timers in the unit tests. The
    // 20 s ceiling counts from the same start, so an end before it was decided by the silence.
    expect(microphone.speechMs).toBeGreaterThan(4500);
    expect(result.peakLevel).toBeGreaterThan(0.02);
    expect(result.endpointAt).toBeGreaterThan(microphone.speechMs + 2000);
    expect(result.endpointAt - result.lastVoiceAt).toBeGreaterThanOrEqual(2000);
    expect(result.endpointAt).toBeLessThan(20_000);
    expect(result).toMatchObject({ text: 'how is the business doing', type: 'audio/webm' });
    const uploads = standin.control.requests({ method: 'POST', path: '/stt' });
    expect(uploads.length).toBeGreaterThan(0);
    expect(uploads[0].body).toEqual({
      fields: {},
      files: [{ field: 'audio', name: 'a.webm', type: 'audio/webm', size: expect.any(Number) }],
    });
    expect(await liveTracks(page)).toBe(0);
    await page.close();
  });

  it('records push-to-talk while held and sends the transcript', async () => {
    standin.control.reset();
    standin.control.setTranscript('push to talk works');
    const page = await voicePage();
    await page.evaluate(() => window.voicePage.startPushToTalk());
    expect(await liveTracks(page)).toBe(1);
    await page.waitForTimeout(1500);
    await page.evaluate(() => window.voicePage.stopPushToTalk());

    const log = await logOf(page);
    const [transcriptions, screenChanges] = [
      log.filter((entry) => entry.startsWith('transcribe audio/webm')),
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

});
