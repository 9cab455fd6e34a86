import { afterEach, describe, expect, it, vi } from 'vitest';
import { createFakeHost, type FakeHost } from '../foundation/fakeHost';
import {
  createMicrophoneHub,
  hostMicrophone,
  hostOrWebMicrophone,
  NO_HOST_CAPTURE,
  pcmFromBase64,
  type MicrophoneBlock,
  type MicrophoneListener,
  type MicrophoneSource,
} from './microphone';

const base64Of = (samples: number[]) => {
  const bytes = new Uint8Array(new Int16Array(samples).buffer);
  return btoa(String.fromCharCode(...bytes));
};

function listenerLog() {
  const blocks: MicrophoneBlock[] = [];
  const ended: string[] = [];
  const listener: MicrophoneListener = { block: (b) => blocks.push(b), ended: (reason) => ended.push(reason) };
  return { listener, blocks, ended, samples: () => blocks.flatMap((b) => Array.from(b.pcm)) };
}

describe('pcmFromBase64', () => {
  it('reads little-endian 16-bit samples', () => {
    expect(Array.from(pcmFromBase64('AQD+/zQS'))).toEqual([1, -2, 0x1234]);
    expect(Array.from(pcmFromBase64(base64Of([32767, -32768, 0])))).toEqual([32767, -32768, 0]);
  });
});

describe('the microphone hub', () => {
  function fakeSource() {
    const opened: Array<{ micId: string; listener: MicrophoneListener; close: ReturnType<typeof vi.fn> }> = [];
    const source: MicrophoneSource = async (micId, listener) => {
      const capture = { micId, listener, close: vi.fn(), settle: async () => {} };
      opened.push(capture);
      return capture;
    };
    return { opened, hub: createMicrophoneHub(() => source) };
  }

  it('opens one capture for every listener, hands each the same blocks and closes after the last', async () => {
    const { opened, hub } = fakeSource();
    const [first, second] = [listenerLog(), listenerLog()];
    const [a, b] = await Promise.all([hub.listen('usb', first.listener), hub.listen('other', second.listener)]);
    expect(opened.map((o) => o.micId)).toEqual(['usb']);
    opened[0].listener.block({ pcm: Int16Array.from([1, 2]), lost: 0 });
    a.close();
    a.close();
    opened[0].listener.block({ pcm: Int16Array.from([3]), lost: 0 });
    expect([first.samples(), second.samples()]).toEqual([[1, 2], [1, 2, 3]]);
    expect(opened[0].close).not.toHaveBeenCalled();
    b.close();
    await Promise.resolve();
    expect(opened[0].close).toHaveBeenCalledTimes(1);

    await hub.listen('', listenerLog().listener);
    expect(opened.map((o) => o.micId)).toEqual(['usb', '']);
  });

  it('hands a listener joining late what the open capture took since its press, of the last 2 s', async () => {
    const { opened, hub } = fakeSource();
    const wake = await hub.listen('', listenerLog().listener);
    // 100 ms blocks, each sample telling when its block began.
    const blockAt = (at: number) => ({ pcm: new Int16Array(1600).fill(at % 30000), lost: 0, at });
    for (let at = 10_000; at < 14_000; at += 100) opened[0].listener.block(blockAt(at));
    const firstOf = (log: ReturnType<typeof listenerLog>) => log.blocks.map((block) => block.at);
    const [pressed, long, unknown] = [listenerLog(), listenerLog(), listenerLog()];
    const joined = [
      await hub.listen('', pressed.listener, 13_750),
      await hub.listen('', long.listener, 0),
      await hub.listen('', unknown.listener),
    ];
    opened[0].listener.block(blockAt(14_000));
    // From the press on: half of the block it fell in.
    expect(firstOf(pressed)).toEqual([13_750, 13_800, 13_900, 14_000]);
    expect(pressed.blocks[0].pcm.length).toBe(800);
    expect(firstOf(long)).toHaveLength(21);
    expect(firstOf(long)[0]).toBe(12_000);
    expect(firstOf(unknown)).toEqual([14_000]);

    // A capture closed keeps nothing for the next.
    for (const capture of [wake, ...joined]) capture.close();
    await hub.listen('', listenerLog().listener);
    const again = listenerLog();
    await hub.listen('', again.listener, 0);
    expect(again.blocks).toEqual([]);
  });

  it('tells every listener when the capture ends by itself, and opens anew for the next', async () => {
    const { opened, hub } = fakeSource();
    const [first, second] = [listenerLog(), listenerLog()];
    await hub.listen('', first.listener);
    await hub.listen('', second.listener);
    opened[0].listener.ended('unplugged');
    expect([first.ended, second.ended]).toEqual([['unplugged'], ['unplugged']]);
    await hub.listen('', listenerLog().listener);
    expect(opened).toHaveLength(2);
  });

  it('passes on a refusal to open, and a later listener tries again', async () => {
    let refuse = true;
    const hub = createMicrophoneHub(() => async () => {
      if (refuse) throw new Error('Permission denied');
      return { close: vi.fn(), settle: async () => {} };
    });
    await expect(hub.listen('', listenerLog().listener)).rejects.toThrow('Permission denied');
    refuse = false;
    await expect(hub.listen('', listenerLog().listener)).resolves.toBeDefined();
  });
});

describe('the host capture', () => {
  let host: FakeHost;
  afterEach(() => {
    delete window.kestoHost;
  });

  function withHost(session: number, blocksBeforeAnswer: unknown[] = []) {
    host = createFakeHost({
      mic_open: async () => {
        blocksBeforeAnswer.forEach((payload) => host.emit('mic:block', payload));
        return { session, rate: 16000 };
      },
      mic_close: async () => ({ session, samples: 0, lost: 0 }),
      mic_devices: async () => [{ id: '', label: 'System default' }, { id: 'alsa_input.usb', label: 'USB' }],
    });
    window.kestoHost = host;
  }
  const hostBlock = (session: number, seq: number, samples: number[], lost = 0) => ({
    session,
    seq,
    lost,
    pcm: base64Of(samples),
  });

  it('keeps the blocks of its session, those before the answer too, and counts the missing ones as lost', async () => {
    withHost(4, [hostBlock(3, 9, [99]), hostBlock(4, 0, [1, 2])]);
    const log = listenerLog();
    const capture = await hostMicrophone('alsa_input.usb', log.listener);
    expect(host.calls.find(([name]) => name === 'mic_open')).toEqual(['mic_open', { device: 'alsa_input.usb' }]);
    host.emit('mic:block', hostBlock(4, 1, [3, 4], 5));
    host.emit('mic:block', hostBlock(4, 3, [5, 6]));
    host.emit('mic:failed', { session: 3, message: 'old' });
    host.emit('mic:failed', { session: 4, message: 'Device gone' });
    expect(log.samples()).toEqual([1, 2, 3, 4, 5, 6]);
    expect(log.blocks.map((b) => b.lost)).toEqual([0, 5, 2]);
    expect(log.ended).toEqual(['Device gone']);

    capture.close();
    capture.close();
    host.emit('mic:block', hostBlock(4, 4, [7]));
    expect(log.samples()).toHaveLength(6);
    expect(host.calls.map(([name]) => name)).toEqual(['mic_devices', 'mic_open', 'mic_close']);
    expect(host.subscribedEvents()).toEqual([]);
  });

  it('ends a recording only once the blocks the host has sent so far have arrived', async () => {
    let marked = 0;
    host = createFakeHost({
      mic_open: async () => ({ session: 1, rate: 16000 }),
      mic_mark: async () => ({ session: 1, blocks: (marked += 3) }),
    });
    window.kestoHost = host;
    const log = listenerLog();
    const capture = await hostMicrophone('', log.listener);
    host.emit('mic:block', hostBlock(1, 0, [1]));
    let settled = false;
    const settling = capture.settle().then(() => (settled = true));
    await vi.waitFor(() => expect(host.calls.map(([name]) => name)).toContain('mic_mark'));
    host.emit('mic:block', hostBlock(1, 1, [2]));
    await Promise.resolve();
    expect(settled).toBe(false);
    host.emit('mic:block', hostBlock(1, 2, [3]));
    await settling;
    expect(log.samples()).toEqual([1, 2, 3]);
  });

  it('leaves the capture to the page where the host has none, and passes on any other refusal', async () => {
    host = createFakeHost({ mic_open: () => Promise.reject(NO_HOST_CAPTURE) });
    window.kestoHost = host;
    const getUserMedia = vi.fn(() => Promise.reject(new Error('Permission denied')));
    Object.defineProperty(navigator, 'mediaDevices', { value: { getUserMedia }, configurable: true });
    await expect(hostOrWebMicrophone('', listenerLog().listener)).rejects.toThrow('Permission denied');
    expect(getUserMedia).toHaveBeenCalledTimes(1);
    host = createFakeHost({ mic_open: () => Promise.reject('Stream error: No such entity') });
    window.kestoHost = host;
    await expect(hostOrWebMicrophone('gone', listenerLog().listener)).rejects.toBe('Stream error: No such entity');
    expect(getUserMedia).toHaveBeenCalledTimes(1);
  });

  it('stops listening when the host refuses to open', async () => {
    host = createFakeHost({ mic_open: () => Promise.reject(new Error('No such entity')) });
    window.kestoHost = host;
    await expect(hostMicrophone('gone', listenerLog().listener)).rejects.toThrow('No such entity');
    expect(host.subscribedEvents()).toEqual([]);
  });
});
