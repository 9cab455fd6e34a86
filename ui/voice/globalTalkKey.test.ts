import { describe, expect, it, vi } from 'vitest';
import { createGlobalTalkKey, type GlobalTalkKeyDeps } from './globalTalkKey';

/** A host whose answers the test settles one by one, in any order. */
function fakeHost() {
  const answers: Array<{ combination: string | null; resolve(value: unknown): void; reject(error: unknown): void }> = [];
  const handlers = new Map<string, (payload: unknown) => void>();
  const removed: string[] = [];
  const deps: GlobalTalkKeyDeps = {
    setTalkKey: (combination) => new Promise((resolve, reject) => answers.push({ combination, resolve, reject })),
    listen: async (event, handler) => {
      handlers.set(event, handler);
      return () => removed.push(event);
    },
    onDown: vi.fn(),
    onUp: vi.fn(),
  };
  return { deps, answers, handlers, removed };
}

const settled = () => new Promise((resolve) => setTimeout(resolve, 0));
const on = (combination = 'Ctrl+Alt+Space') => ({ on: true, combination });

describe('global talk key', () => {
  it('asks the host nothing while the setting is off', () => {
    const host = fakeHost();
    const talkKey = createGlobalTalkKey(host.deps);
    talkKey.apply({ on: false, combination: 'Ctrl+Alt+Space' });
    expect(host.answers).toEqual([]);
    expect(talkKey.snapshot()).toEqual({ kind: 'off' });
  });

  it('grabs the combination, shows it as the host bound it, and lets go when switched off', async () => {
    const host = fakeHost();
    const talkKey = createGlobalTalkKey(host.deps);
    talkKey.apply(on());
    talkKey.apply(on());
    expect(host.answers.map((answer) => answer.combination)).toEqual(['Ctrl+Alt+Space']);
    expect(talkKey.snapshot()).toEqual({ kind: 'binding', combination: 'Ctrl+Alt+Space' });
    host.answers[0].resolve('Ctrl+Alt+Space (desktop)');
    await settled();
    expect(talkKey.snapshot()).toEqual({ kind: 'on', combination: 'Ctrl+Alt+Space', bound: 'Ctrl+Alt+Space (desktop)' });

    talkKey.apply({ on: false, combination: 'Ctrl+Alt+Space' });
    expect(host.answers.map((answer) => answer.combination)).toEqual(['Ctrl+Alt+Space', null]);
    expect(talkKey.snapshot()).toEqual({ kind: 'off' });
  });

  it("shows the host's refusal, and asks again for the next setting", async () => {
    const host = fakeHost();
    const talkKey = createGlobalTalkKey(host.deps);
    talkKey.apply(on('Ctrl+Alt+T'));
    host.answers[0].reject('Ctrl+Alt+T is taken by another program');
    await settled();
    expect(talkKey.snapshot()).toEqual({ kind: 'failed', combination: 'Ctrl+Alt+T', error: 'Ctrl+Alt+T is taken by another program' });
    talkKey.apply(on('Ctrl+Alt+Y'));
    expect(host.answers[1].combination).toBe('Ctrl+Alt+Y');
  });

  it('keeps only the answer to the latest setting', async () => {
    const host = fakeHost();
    const talkKey = createGlobalTalkKey(host.deps);
    talkKey.apply(on('Ctrl+Alt+T'));
    talkKey.apply(on('Ctrl+Alt+Y'));
    host.answers[1].resolve('Ctrl+Alt+Y');
    host.answers[0].reject('Replaced by another talk key');
    await settled();
    expect(talkKey.snapshot()).toEqual({ kind: 'on', combination: 'Ctrl+Alt+Y', bound: 'Ctrl+Alt+Y' });
  });

  it("hands the host's presses and releases on, and lets go of everything when disposed", async () => {
    const host = fakeHost();
    const talkKey = createGlobalTalkKey(host.deps);
    expect(host.handlers.size).toBe(0);
    talkKey.start();
    talkKey.apply(on());
    host.answers[0].resolve('Ctrl+Alt+Space');
    await settled();
    // The press time goes on where the host gave a usable one.
    for (const payload of [{ at: 1_800_000_000_000 }, { at: 'soon' }, { at: Infinity }, null])
      host.handlers.get('talk:down')!(payload);
    host.handlers.get('talk:up')!(null);
    expect(vi.mocked(host.deps.onDown).mock.calls).toEqual([[1_800_000_000_000], [undefined], [undefined], [undefined]]);
    expect(host.deps.onUp).toHaveBeenCalledTimes(1);

    talkKey.dispose();
    await settled();
    expect(host.removed.sort()).toEqual(['talk:down', 'talk:up']);
    expect(host.answers.map((answer) => answer.combination)).toEqual(['Ctrl+Alt+Space', null]);
    talkKey.apply(on('Ctrl+Alt+Y'));
    expect(host.answers).toHaveLength(2);
  });
});
