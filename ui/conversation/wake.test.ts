import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { WakeChannel } from '../voice/wakeChannel';
import { createWakeHandler, startWakeEffect, type WakeHandlerDeps } from './wake';

function fakeChannel() {
  const pauses: boolean[] = [];
  const channel: WakeChannel & { pauses: boolean[]; stopped: number } = {
    pauses,
    stopped: 0,
    stop: () => void channel.stopped++,
    pause: (paused) => void pauses.push(paused),
  };
  return channel;
}

describe('wake effect', () => {
  it.each([
    [false, true],
    [true, false],
  ])('with wake word %s and connected %s opens nothing and clears the status', (wakeWord, connected) => {
    const open = vi.fn();
    const setWakeStatus = vi.fn();
    startWakeEffect({ wakeWord, connected }, { open, onWake: vi.fn(), setWakeStatus });
    expect(open).not.toHaveBeenCalled();
    expect(setWakeStatus).toHaveBeenCalledWith('');
  });

  it('stops a channel that finished opening after the effect was undone', async () => {
    const channel = fakeChannel();
    let finishOpening!: (c: WakeChannel) => void;
    const open = () => new Promise<WakeChannel>((resolve) => (finishOpening = resolve));
    const undo = startWakeEffect({ wakeWord: true, connected: true }, { open, onWake: vi.fn(), setWakeStatus: vi.fn() });
    undo();
    finishOpening(channel);
    await vi.waitFor(() => expect(channel.stopped).toBe(1));
  });

  it('passes wakes and statuses on while open, reports an opening failure, and stops on undo', async () => {
    const channel = fakeChannel();
    let wake!: (command: string) => void;
    const onWake = vi.fn();
    const setWakeStatus = vi.fn();
    const undo = startWakeEffect(
      { wakeWord: true, connected: true },
      {
        open: async (onWakeEvent, onStatus) => {
          wake = onWakeEvent;
          onStatus('listening for wake word');
          return channel;
        },
        onWake,
        setWakeStatus,
      },
    );
    await vi.waitFor(() => expect(setWakeStatus).toHaveBeenCalledWith('listening for wake word'));
    await Promise.resolve();
    wake('what is new');
    expect(onWake).toHaveBeenCalledWith(channel, 'what is new');
    undo();
    expect(channel.stopped).toBe(1);

    const failedStatus = vi.fn();
    startWakeEffect(
      { wakeWord: true, connected: true },
      { open: async () => Promise.reject(new Error('Permission denied')), onWake, setWakeStatus: failedStatus },
    );
    await vi.waitFor(() => expect(failedStatus).toHaveBeenCalledWith('wake: Permission denied'));
  });
});

describe('handleWake', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  function deps(overrides: Partial<WakeHandlerDeps> = {}) {
    const calls: string[] = [];
    const all: WakeHandlerDeps = {
      isConnected: () => true,
      stopSpeech: () => void calls.push('stopSpeech'),
      isSpeechPlaying: () => false,
      recordCommand: async () => {
        calls.push('record');
        return ' recorded words ';
      },
      sendMessage: async (text) => void calls.push(`send ${text}`),
      setIdle: () => void calls.push('idle'),
      setNotice: (notice) => void calls.push(`notice ${notice}`),
      sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
      now: () => Date.now(),
      ...overrides,
    };
    return { all, calls };
  }

  it.each([
    ['sends a given command without recording', ' what is new ', ['stopSpeech', 'send what is new']],
    ['records when no command came with the wake', '  ', ['stopSpeech', 'record', 'send recorded words']],
  ])('%s', async (_case, command, expected) => {
    const { all, calls } = deps();
    const channel = fakeChannel();
    await createWakeHandler(all)(channel, command);
    expect(calls).toEqual(expected);
    expect(channel.pauses).toEqual([true, false]);
  });

  it('says so on a recording in which nothing was understood, and reports a failed one', async () => {
    const empty = deps({ recordCommand: async () => ' ' });
    await createWakeHandler(empty.all)(fakeChannel(), '');
    expect(empty.calls).toEqual(['stopSpeech', "notice Didn't catch that", 'idle']);
    const failing = deps({ recordCommand: async () => Promise.reject(new Error('STT 500')) });
    await createWakeHandler(failing.all)(fakeChannel(), '');
    expect(failing.calls).toEqual(['stopSpeech', 'notice Speech: STT 500', 'idle']);
  });

  it('ignores wakes while one is handled or while the Core is not connected', async () => {
    let finishSend!: () => void;
    const { all, calls } = deps({ sendMessage: () => new Promise<void>((resolve) => (finishSend = resolve)) });
    const handleWake = createWakeHandler(all);
    const first = handleWake(fakeChannel(), 'one');
    await handleWake(fakeChannel(), 'two');
    finishSend();
    await first;
    expect(calls).toEqual(['stopSpeech']);
    const offline = deps({ isConnected: () => false });
    await createWakeHandler(offline.all)(fakeChannel(), 'three');
    expect(offline.calls).toEqual([]);
  });

  it('un-pauses once speech ends, or after 60 s of speech at the latest', async () => {
    let speaking = true;
    const { all } = deps({ isSpeechPlaying: () => speaking });
    const channel = fakeChannel();
    const handling = createWakeHandler(all)(channel, 'hi');
    await vi.advanceTimersByTimeAsync(1000);
    expect(channel.pauses).toEqual([true]);
    speaking = false;
    await vi.advanceTimersByTimeAsync(200);
    await handling;
    expect(channel.pauses).toEqual([true, false]);

    speaking = true;
    const endless = fakeChannel();
    const stuck = createWakeHandler(all)(endless, 'hi');
    await vi.advanceTimersByTimeAsync(59_800);
    expect(endless.pauses).toEqual([true]);
    await vi.advanceTimersByTimeAsync(200);
    await stuck;
    expect(endless.pauses).toEqual([true, false]);
  });

  it('counts the 60 s by the clock when the steps come late', async () => {
    // Each 200 ms step takes a full second, as timers of a window in the background may.
    let clock = 0;
    const steps: number[] = [];
    const { all } = deps({
      isSpeechPlaying: () => true,
      now: () => clock,
      sleep: async (ms) => {
        steps.push(ms);
        clock += 1000;
      },
    });
    const channel = fakeChannel();
    await createWakeHandler(all)(channel, 'hi');
    expect(channel.pauses).toEqual([true, false]);
    expect(steps).toHaveLength(60);
    expect(new Set(steps)).toEqual(new Set([200]));
  });
});
