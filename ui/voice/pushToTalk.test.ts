import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetLevel } from './level';
import { cancelPushToTalk, startPushToTalk, stopPushToTalk, type PushToTalkScreen } from './pushToTalk';
import { chunksOf, fakeMicrophone } from './test/fakeRecording';

vi.mock('./level', () => ({ reportMicLevel: vi.fn(), resetLevel: vi.fn() }));

beforeEach(() => {
  vi.useFakeTimers();
  vi.mocked(resetLevel).mockClear();
});
afterEach(() => vi.useRealTimers());

interface ScreenOptions {
  connected?: boolean;
  transcribe?: (audio: Blob) => Promise<string>;
  sendMessage?: (text: string) => Promise<void>;
}

function screenFor(options: ScreenOptions = {}) {
  const events: string[] = [];
  let recording = false;
  const transcribe = vi.fn(options.transcribe ?? (async (audio: Blob) => `text of ${await chunksOf(audio)}`));
  const screen: PushToTalkScreen = {
    hold: { current: undefined },
    recording: () => recording,
    connected: () => options.connected ?? true,
    micId: () => '',
    setRecording: (value) => {
      recording = value;
      events.push(`recording ${value}`);
    },
    setAssistantState: (state) => events.push(state),
    setNotice: (text) => events.push(`notice ${text}`),
    stopSpeech: () => events.push('stopSpeech'),
    transcribe,
    sendMessage: options.sendMessage ?? (async (text) => void events.push(`send ${text}`)),
  };
  return { screen, events, transcribe };
}

/** Presses at 0, releases after `holdMs`, and lets everything after the release finish. */
async function hold(levelAt: (t: number) => number, holdMs: number, options: ScreenOptions = {}) {
  const mic = fakeMicrophone(levelAt);
  const { screen, events, transcribe } = screenFor(options);
  await startPushToTalk(screen, { open: mic.open });
  await vi.advanceTimersByTimeAsync(holdMs);
  const released = stopPushToTalk(screen);
  await vi.advanceTimersByTimeAsync(100);
  await released;
  const covered = await Promise.all(transcribe.mock.calls.map(([audio]) => chunksOf(audio)));
  return { events, covered, recording: mic.opened[0], screen };
}

const pauseAfter = (ms: number) => (t: number) => (t <= ms ? 0.1 : 0.002);

describe('push-to-talk', () => {
  it('records while held and sends the early text of the pause, as nothing was said after it', async () => {
    const { events, covered, recording, screen } = await hold(pauseAfter(1000), 2050);
    expect(covered).toEqual([6]);
    expect(events).toEqual(['stopSpeech', 'recording true', 'listening', 'recording false', 'thinking', 'send text of 6']);
    expect(recording.events).toEqual(['start', 'finish', 'release']);
    expect(resetLevel).toHaveBeenCalledTimes(1);
    expect(screen.hold.current).toBeUndefined();
  });

  it.each([
    ['a hold shorter than 750 ms', pauseAfter(0), 600, [3]],
    ['talking without a pause', () => 0.1, 3000, [13]],
    ['speech again after the early text of a pause', (t: number) => (t <= 1000 || t > 1800 ? 0.1 : 0.002), 2050, [6, 9]],
  ])('transcribes the whole recording after %s', async (_case, levelAt, holdMs, covered) => {
    const result = await hold(levelAt, holdMs);
    expect(result.covered).toEqual(covered);
    expect(result.events.at(-1)).toBe(`send text of ${covered.at(-1)}`);
  });

  it('falls back to the whole recording when the early text is empty', async () => {
    const transcribe = async (audio: Blob) => ((await chunksOf(audio)) < 9 ? '' : 'whole');
    const { events, covered } = await hold(pauseAfter(1000), 2050, { transcribe });
    expect(covered).toEqual([6, 9]);
    expect(events.at(-1)).toBe('send whole');
  });

  it.each([
    ['nothing was understood', { transcribe: async () => '' }, ["notice Didn't catch that", 'idle']],
    ['the transcription fails', { transcribe: () => Promise.reject(new Error('STT 500')) }, ['notice Speech: STT 500', 'idle']],
    ['sending fails', { sendMessage: () => Promise.reject(new Error('offline')) }, ['notice Speech: offline', 'idle']],
  ])('returns to idle when %s', async (_case, options: ScreenOptions, tail) => {
    const { events, recording } = await hold(pauseAfter(0), 600, options);
    expect(events.slice(5)).toEqual(tail);
    expect(recording.released).toBe(true);
  });

  it('shows the recording at the press, and takes it back with the reason when the microphone cannot be opened', async () => {
    const mic = fakeMicrophone(() => 0);
    mic.failWith(new Error('Permission denied'));
    const { screen, events } = screenFor();
    await startPushToTalk(screen, { open: mic.open });
    expect(events).toEqual([
      'stopSpeech',
      'recording true',
      'listening',
      'recording false',
      'idle',
      'notice Microphone: Permission denied',
    ]);
    expect(screen.hold.current).toBeUndefined();
  });

  it.each([
    ['while not connected', { connected: false }, false],
    ['while already recording', {}, true],
  ])('does nothing %s', async (_case, options: ScreenOptions, alreadyRecording) => {
    const mic = fakeMicrophone(() => 0);
    const { screen, events } = screenFor(options);
    if (alreadyRecording) screen.setRecording(true);
    await startPushToTalk(screen, { open: mic.open });
    expect(events.filter((e) => !e.startsWith('recording'))).toEqual([]);
    expect(mic.opened).toEqual([]);
  });

  it('stops right after opening when released while the microphone was still opening', async () => {
    const mic = fakeMicrophone(() => 0.1);
    const { screen, events } = screenFor();
    const started = startPushToTalk(screen, { open: mic.open });
    await stopPushToTalk(screen);
    await vi.advanceTimersByTimeAsync(100);
    await started;
    expect(events).toEqual(['stopSpeech', 'recording true', 'listening', 'recording false', 'thinking', 'send text of 1']);
    expect(mic.opened[0].released).toBe(true);
  });

  it.each([
    ['noticed by the next tick', false],
    ['released before the next tick', true],
  ])('ends a hold whose recording stopped by itself, %s, and the next press works', async (_case, releasedAtOnce) => {
    const mic = fakeMicrophone(() => 0.1);
    const { screen, events, transcribe } = screenFor();
    await startPushToTalk(screen, { open: mic.open });
    await vi.advanceTimersByTimeAsync(500);
    mic.opened[0].interrupt();
    if (releasedAtOnce) await stopPushToTalk(screen);
    await vi.advanceTimersByTimeAsync(40);
    await stopPushToTalk(screen);
    expect(events).toEqual([
      'stopSpeech',
      'recording true',
      'listening',
      'recording false',
      'idle',
      'notice Microphone: the recording stopped by itself',
    ]);
    expect(mic.opened[0].events).toEqual(['start', 'interrupted', 'release']);
    expect(resetLevel).toHaveBeenCalledTimes(1);
    expect(transcribe).not.toHaveBeenCalled();

    events.length = 0;
    await startPushToTalk(screen, { open: mic.open });
    await vi.advanceTimersByTimeAsync(600);
    const released = stopPushToTalk(screen);
    await vi.advanceTimersByTimeAsync(100);
    await released;
    expect(events).toEqual(['stopSpeech', 'recording true', 'listening', 'recording false', 'thinking', 'send text of 3']);
    expect(mic.opened[1].released).toBe(true);
  });

  it('takes a second release while the first waits for the last chunk as the same one', async () => {
    const mic = fakeMicrophone(() => 0.1);
    const { screen, events } = screenFor();
    await startPushToTalk(screen, { open: mic.open });
    await vi.advanceTimersByTimeAsync(600);
    // The pointer leaves the button, then the mouse button comes up.
    const released = stopPushToTalk(screen);
    await stopPushToTalk(screen);
    await vi.advanceTimersByTimeAsync(100);
    await released;
    expect(events).toEqual(['stopSpeech', 'recording true', 'listening', 'recording false', 'thinking', 'send text of 3']);
  });

  it.each([
    ['while held', false],
    ['while the release waits for the last chunk', true],
  ])('releases the microphone without transcribing or sending when cancelled %s', async (_case, releasing) => {
    const mic = fakeMicrophone(() => 0.1);
    const { screen, events, transcribe } = screenFor();
    await startPushToTalk(screen, { open: mic.open });
    await vi.advanceTimersByTimeAsync(1000);
    const released = releasing ? stopPushToTalk(screen) : undefined;
    cancelPushToTalk(screen);
    await stopPushToTalk(screen);
    await vi.advanceTimersByTimeAsync(1000);
    await released;
    expect(mic.opened[0].released).toBe(true);
    expect(transcribe).not.toHaveBeenCalled();
    expect(events).toEqual(['stopSpeech', 'recording true', 'listening']);
  });
});
