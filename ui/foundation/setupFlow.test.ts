import { afterEach, describe, expect, it, vi } from 'vitest';
import { createFakeHost } from './fakeHost';
import { startSetupFlow, type SetupFlow } from './setupFlow';

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => (resolve = done));
  return { promise, resolve };
}

let flow: SetupFlow | undefined;

async function start(commands: Record<string, () => Promise<unknown>> = {}) {
  const host = createFakeHost({ setup_state: async () => 'missing', run_setup: async () => null, ...commands });
  window.kestoHost = host;
  const onInstalled = vi.fn();
  flow = startSetupFlow(onInstalled);
  await settle();
  return { host, flow, onInstalled };
}

afterEach(() => {
  flow?.dispose();
  flow = undefined;
  delete window.kestoHost;
});

describe('installation check', () => {
  it('calls on-ready for an installed engine and stays on checking', async () => {
    const { flow, onInstalled } = await start({ setup_state: async () => 'installed' });
    expect(onInstalled).toHaveBeenCalledTimes(1);
    expect(flow.snapshot().phase).toBe('checking');
  });

  it.each([
    ['answers missing', async () => 'missing'],
    ['fails', () => Promise.reject('no such command')],
    ['answers something unexpected', async () => null],
  ])('offers the installation when the check %s', async (_, setupState) => {
    const { flow, onInstalled } = await start({ setup_state: setupState });
    expect(onInstalled).not.toHaveBeenCalled();
    expect(flow.snapshot().phase).toBe('ready');
  });

  it('offers the installation when no host is present at all', async () => {
    const onInstalled = vi.fn();
    flow = startSetupFlow(onInstalled);
    await settle();
    expect(flow.snapshot().phase).toBe('ready');
    expect(onInstalled).not.toHaveBeenCalled();
  });

  it('ignores a check that answers after the screen went away', async () => {
    const answer = deferred<unknown>();
    const { flow, onInstalled } = await start({ setup_state: () => answer.promise });
    flow.dispose();
    answer.resolve('installed');
    await settle();
    expect(onInstalled).not.toHaveBeenCalled();
  });
});

describe('installer', () => {
  it('shows 1 % and "Starting…" before any event and calls run_setup without arguments', async () => {
    const { host, flow } = await start({ run_setup: () => new Promise(() => {}) });
    flow.install();
    expect(flow.snapshot()).toEqual({ phase: 'running', percent: 1, stepText: 'Starting…', errorText: '' });
    expect(host.calls).toEqual([
      ['setup_state', {}],
      ['run_setup', {}],
    ]);
  });

  it.each([
    ['a text', 'Setup script missing from the app bundle: no bundle', 'Setup script missing from the app bundle: no bundle'],
    ['an Error', new Error('bridge gone'), 'bridge gone'],
  ])('shows the failure of run_setup given as %s', async (_, failure, shown) => {
    const { flow } = await start({ run_setup: () => Promise.reject(failure) });
    flow.install();
    await settle();
    expect(flow.snapshot()).toMatchObject({ phase: 'failed', errorText: shown });
  });

  it('clears the previous error when trying again', async () => {
    const { host, flow } = await start();
    flow.install();
    host.emit('setup:failed', 'Setup stopped early. Try again — it picks up where it left off.');
    flow.install();
    expect(flow.snapshot()).toEqual({ phase: 'running', percent: 1, stepText: 'Starting…', errorText: '' });
  });
});

describe('installer events', () => {
  it('follows progress, then done, without progress changing the phase', async () => {
    const { host, flow } = await start();
    flow.install();
    host.emit('setup:progress', { percent: 42, message: 'Fetching the engine' });
    expect(flow.snapshot()).toMatchObject({ phase: 'running', percent: 42, stepText: 'Fetching the engine' });
    host.emit('setup:done', 'ok');
    expect(flow.snapshot()).toMatchObject({ phase: 'done', percent: 100, stepText: 'Fetching the engine' });
  });

  it('keeps "Setup stopped" when a late progress event arrives, but records it', async () => {
    const { host, flow } = await start();
    flow.install();
    host.emit('setup:failed', 'disk full');
    host.emit('setup:progress', { percent: 80, message: 'Linking' });
    expect(flow.snapshot()).toEqual({ phase: 'failed', percent: 80, stepText: 'Linking', errorText: 'disk full' });
  });

  it.each([
    ['done after failed', ['setup:failed', 'setup:done'], 'done'],
    ['failed after done', ['setup:done', 'setup:failed'], 'failed'],
    ['done in the ready phase', ['setup:done'], 'done'],
  ])('applies %s', async (_, events, phase) => {
    const { host, flow } = await start();
    for (const event of events) host.emit(event, 'why');
    expect(flow.snapshot().phase).toBe(phase);
  });

  it('leaves the phase alone on progress outside a run', async () => {
    const { host, flow } = await start();
    host.emit('setup:progress', { percent: 5, message: 'stray' });
    expect(flow.snapshot()).toMatchObject({ phase: 'ready', percent: 5, stepText: 'stray' });
  });
});

describe('subscriptions', () => {
  it('removes all three handlers when disposed', async () => {
    const { host, flow } = await start();
    expect(host.subscribedEvents()).toEqual(['setup:progress', 'setup:done', 'setup:failed']);
    flow.dispose();
    expect(host.subscribedEvents()).toEqual([]);
    expect(host.unsubscribed.sort()).toEqual(['setup:done', 'setup:failed', 'setup:progress']);
  });

  it('removes a subscription that completes after the screen went away', async () => {
    const host = createFakeHost({ setup_state: async () => 'missing' });
    const slow = deferred<void>();
    const listen = host.listen.bind(host);
    host.listen = async (event, handler) => {
      if (event === 'setup:done') await slow.promise;
      return listen(event, handler);
    };
    window.kestoHost = host;
    flow = startSetupFlow(() => {});
    await settle();
    flow.dispose();
    slow.resolve();
    await settle();
    expect(host.subscribedEvents()).toEqual([]);
  });

  it('stops notifying after dispose', async () => {
    const { host, flow } = await start();
    const listener = vi.fn();
    flow.subscribe(listener);
    flow.dispose();
    host.emit('setup:done', 'ok');
    expect(listener).not.toHaveBeenCalled();
  });
});
