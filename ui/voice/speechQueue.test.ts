import { describe, expect, it, vi } from 'vitest';
import { createSpeechQueue, type SpeechQueueDeps } from './speechQueue';

class FakePlayer extends EventTarget {
  ended = false;
  paused = true;
  currentTime = 0;
  constructor(
    readonly clip: string,
    private readonly refuse = false,
  ) {
    super();
  }
  play() {
    if (this.refuse) return Promise.reject(new Error('NotAllowedError'));
    this.paused = false;
    return Promise.resolve();
  }
  pause() {
    this.paused = true;
    this.dispatchEvent(new Event('pause'));
  }
  finish() {
    this.ended = true;
    this.paused = true;
    this.dispatchEvent(new Event('ended'));
  }
}

interface Deferred {
  resolve(bytes: ArrayBuffer): void;
  reject(error: Error): void;
}

const bytesOf = (text: string) => new TextEncoder().encode(text).buffer as ArrayBuffer;
const textOf = (bytes: ArrayBuffer) => new TextDecoder().decode(bytes);
const flush = () => new Promise((done) => setTimeout(done, 0));

function setup(options: { voiceReplies?: boolean; refuse?: string[] } = {}) {
  const syntheses = new Map<string, Deferred>();
  const players: FakePlayer[] = [];
  const events: string[] = [];
  const deps: SpeechQueueDeps = {
    voiceReplies: () => options.voiceReplies ?? true,
    synthesize: vi.fn(
      (text: string) => new Promise<ArrayBuffer>((resolve, reject) => syntheses.set(text, { resolve, reject })),
    ),
    createPlayer: (bytes) => {
      const player = new FakePlayer(textOf(bytes), options.refuse?.includes(textOf(bytes)));
      players.push(player);
      events.push(`play ${player.clip}`);
      return player;
    },
    trackPlaybackLevel: vi.fn(),
    setAssistantState: (state) => events.push(state),
    setNotice: (text) => events.push(`notice ${text}`),
  };
  const queue = createSpeechQueue(deps);
  const deliver = async (text: string) => {
    syntheses.get(text)!.resolve(bytesOf(text));
    await flush();
  };
  const fail = async (text: string, message: string) => {
    syntheses.get(text)!.reject(new Error(message));
    await flush();
  };
  const current = () => players[players.length - 1];
  return { queue, deps, events, players, deliver, fail, current };
}

describe('speech queue', () => {
  it('synthesises at once and plays in the order asked, one clip at a time', async () => {
    const { queue, deps, events, deliver, current } = setup();
    queue.speak('one');
    queue.speak('two');
    queue.speak('three');
    expect(deps.synthesize).toHaveBeenCalledTimes(3);

    await deliver('three');
    await deliver('two');
    expect(events).toEqual([]);
    await deliver('one');
    expect(events).toEqual(['play one', 'speaking']);
    expect(deps.trackPlaybackLevel).toHaveBeenCalledWith(current(), expect.any(ArrayBuffer));

    current().finish();
    await flush();
    current().finish();
    await flush();
    expect(queue.isPlaying()).toBe(true);
    current().finish();
    await flush();
    expect(events).toEqual(['play one', 'speaking', 'play two', 'speaking', 'play three', 'speaking', 'idle']);
    expect(queue.isPlaying()).toBe(false);
  });

  it('skips failed syntheses and refused starts, and reports only the first failure ever', async () => {
    const { queue, events, deliver, fail, current } = setup({ refuse: ['two'] });
    queue.speak('one');
    queue.speak('two');
    queue.speak('three');
    await fail('one', 'TTS 500');
    await deliver('two');
    await deliver('three');
    current().finish();
    await flush();
    queue.speak('four');
    await fail('four', 'TTS 503');
    expect(events).toEqual(['notice Voice off — TTS 500', 'play two', 'speaking', 'play three', 'speaking', 'idle', 'idle']);
  });

  it('does nothing at all with voice replies off', () => {
    const { queue, deps } = setup({ voiceReplies: false });
    queue.speak('one');
    expect(deps.synthesize).not.toHaveBeenCalled();
    expect(queue.spokeThisTurn()).toBe(false);
  });

  it('keeps the spoke-this-turn flag until the conversation clears it', () => {
    const { queue } = setup();
    queue.speak('one');
    queue.stopSpeech();
    expect(queue.spokeThisTurn()).toBe(true);
    queue.clearSpokeThisTurn();
    expect(queue.spokeThisTurn()).toBe(false);
  });

  it('stopSpeech silences the clip playing and drops everything queued or still being synthesised', async () => {
    const { queue, events, players, deliver, current } = setup();
    queue.speak('one');
    queue.speak('two');
    await deliver('one');
    const playingOne = current();

    queue.stopSpeech();
    expect(playingOne.paused).toBe(true);
    expect(queue.isPlaying()).toBe(false);

    queue.speak('fresh');
    await deliver('two');
    await deliver('fresh');
    current().finish();
    await flush();
    expect(players.map((p) => p.clip)).toEqual(['one', 'fresh']);
    // Silencing ends "speaking"; the old loop then ends without an "idle" of its own.
    expect(events).toEqual(['play one', 'speaking', 'idle', 'play fresh', 'speaking', 'idle']);
  });

  it('ends "speaking" when silenced while the next clip is still being synthesised', async () => {
    const { queue, events, deliver, current } = setup();
    queue.speak('one');
    queue.speak('two');
    await deliver('one');
    current().finish();
    await flush();
    queue.stopSpeech();
    await deliver('two');
    expect(events).toEqual(['play one', 'speaking', 'idle']);
  });

  it('leaves the assistant state alone when stopped before any clip arrived', async () => {
    const { queue, events, deliver } = setup();
    queue.speak('one');
    queue.stopSpeech();
    await deliver('one');
    expect(events).toEqual([]);
    expect(queue.isPlaying()).toBe(false);
  });
});
