import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_SETTINGS, type Settings } from '../foundation/settings.ts';
import type { MicrophoneListener } from './microphone';
import { openWakeChannel, wakeAddress, type WakeChannelDeps } from './wakeChannel';

class FakeSocket {
  readyState = 0;
  bufferedAmount = 0;
  binaryType = 'blob';
  sent: unknown[] = [];
  onopen: (() => void) | null = null;
  onmessage: ((event: { data: unknown }) => void) | null = null;
  onclose: (() => void) | null = null;
  constructor(readonly url: string) {}
  send(data: unknown) {
    this.sent.push(data);
  }
  close() {
    this.readyState = 3;
    setTimeout(() => this.onclose?.(), 0);
  }
  open() {
    this.readyState = 1;
    this.onopen?.();
  }
  receive(data: unknown) {
    this.onmessage?.({ data });
  }
  drop() {
    this.readyState = 3;
    this.onclose?.();
  }
}

const settings: Settings = { ...DEFAULT_SETTINGS, apiKey: 'secret', micId: 'mic-2' };

async function open() {
  const sockets: FakeSocket[] = [];
  let microphone: MicrophoneListener | undefined;
  const capture = { close: vi.fn(), settle: async () => {} };
  const deps: WakeChannelDeps = {
    listen: vi.fn(async (_micId, listener) => {
      microphone = listener;
      return capture;
    }),
    createSocket: (url) => {
      const socket = new FakeSocket(url);
      sockets.push(socket);
      return socket as unknown as WebSocket;
    },
  };
  const onWake = vi.fn();
  const statuses: string[] = [];
  const onLevel = vi.fn();
  const channel = await openWakeChannel(settings, onWake, (s) => statuses.push(s), onLevel, deps);
  // 100 ms of a square wave at half scale, as the microphone hands it over.
  const block = () => microphone?.block({ pcm: Int16Array.from({ length: 1600 }, (_, i) => (i % 2 ? 16384 : -16384)), lost: 0 });
  return { channel, sockets, deps, capture, onWake, onLevel, statuses, block, socket: () => sockets.at(-1)! };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('wake channel', () => {
  it.each([
    [{ bridgeUrl: '', baseUrl: 'http://127.0.0.1:8642' }, 'ws://127.0.0.1:8643/wake/ws'],
    [{ bridgeUrl: 'https://bridge.local', baseUrl: '' }, 'wss://bridge.local/wake/ws'],
  ])('connects to the Bridge address turned into a socket address', (addresses, expected) => {
    expect(wakeAddress({ ...DEFAULT_SETTINGS, ...addresses })).toBe(expected);
  });

  it('sends the key first, then the samples of each block as they are, and reports listening', async () => {
    const { socket, deps, block, statuses, onLevel } = await open();
    expect(deps.listen).toHaveBeenCalledWith('mic-2', expect.any(Object));
    expect(socket().binaryType).toBe('arraybuffer');
    block(); // not open yet: dropped, level still reported
    socket().open();
    block();
    expect(socket().sent[0]).toBe('{"key":"secret"}');
    const sent = socket().sent.slice(1) as ArrayBuffer[];
    expect(sent.map((m) => Array.from(new Int16Array(m).slice(0, 3)))).toEqual([[-16384, 16384, -16384]]);
    expect(sent[0].byteLength).toBe(3200);
    expect(statuses).toEqual(['listening for wake word']);
    expect(onLevel).toHaveBeenCalledTimes(2);
    expect(onLevel).toHaveBeenLastCalledWith(0.5);
  });

  it('passes wake commands on, reports Bridge errors and ignores anything else', async () => {
    const { socket, onWake, statuses } = await open();
    socket().open();
    for (const data of [
      '{"event":"wake","command":"what is on today"}',
      '{"event":"wake"}',
      '{"event":"error","message":"detector down"}',
      'not json',
      '{"event":"other"}',
      'null',
      new ArrayBuffer(4),
    ])
      socket().receive(data);
    expect(onWake.mock.calls).toEqual([['what is on today'], ['']]);
    expect(statuses).toEqual(['listening for wake word', 'wake: detector down']);
  });

  it('drops a block while the socket holds more than a second unsent, and sends again once it has gone', async () => {
    const { socket, block, onLevel } = await open();
    socket().open();
    socket().bufferedAmount = 32000;
    block();
    expect(socket().sent).toHaveLength(2);
    socket().bufferedAmount = 32001;
    block();
    expect(socket().sent).toHaveLength(2);
    socket().bufferedAmount = 0;
    block();
    expect(socket().sent).toHaveLength(3);
    expect(onLevel).toHaveBeenCalledTimes(3);
  });

  it('while paused sends no audio and ignores wakes, but keeps reporting levels', async () => {
    const { channel, socket, onWake, onLevel, block } = await open();
    socket().open();
    channel.pause(true);
    block();
    socket().receive('{"event":"wake","command":"hi"}');
    expect(socket().sent).toHaveLength(1);
    expect(onWake).not.toHaveBeenCalled();
    expect(onLevel).toHaveBeenCalledTimes(1);
    channel.pause(false);
    block();
    expect(socket().sent).toHaveLength(2);
  });

  it('reconnects every 3000 ms after a loss, without limit', async () => {
    const { sockets, socket, statuses, block } = await open();
    socket().open();
    for (let attempt = 0; attempt < 3; attempt++) {
      socket().drop();
      block(); // no socket: dropped
      await vi.advanceTimersByTimeAsync(2999);
      expect(sockets).toHaveLength(1 + attempt);
      await vi.advanceTimersByTimeAsync(1);
      expect(sockets).toHaveLength(2 + attempt);
    }
    socket().open();
    expect(statuses).toEqual([
      'listening for wake word',
      'wake connection lost',
      'wake connection lost',
      'wake connection lost',
      'listening for wake word',
    ]);
    expect(sockets[0].sent).toHaveLength(1);
    expect(socket().sent).toEqual(['{"key":"secret"}']);
  });

  it('stop closes the socket, releases the microphone and never reconnects', async () => {
    const { channel, sockets, socket, capture, statuses } = await open();
    socket().open();
    channel.stop();
    expect(capture.close).toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(10000);
    expect(statuses.at(-1)).toBe('wake connection lost');
    expect(sockets).toHaveLength(1);
  });

  it('stop during the wait for a reconnection cancels it', async () => {
    const { channel, sockets, socket } = await open();
    socket().drop();
    channel.stop();
    await vi.advanceTimersByTimeAsync(10000);
    expect(sockets).toHaveLength(1);
  });

  it('fails when the microphone cannot be opened, without a socket', async () => {
    const createSocket = vi.fn();
    const deps: WakeChannelDeps = { listen: () => Promise.reject(new Error('Permission denied')), createSocket };
    await expect(openWakeChannel(settings, vi.fn(), vi.fn(), vi.fn(), deps)).rejects.toThrow('Permission denied');
    expect(createSocket).not.toHaveBeenCalled();
  });
});
