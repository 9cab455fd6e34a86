import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { BUILT_IN_SPECIALISTS } from './catalog';
import type { Gpu } from './gpu';
import type { BuiltWorld, WorldInputs } from './scene';
import { HINT_TEXT, mountWorld, type BuildWorld } from './worldLifecycle';

const inputs: { current: WorldInputs } = {
  current: {
    state: 'idle',
    active: new Set(),
    openSpecialist: undefined,
    detailed: true,
    onFocus: () => {},
    sampleLevel: () => 0,
  },
};

let container: HTMLElement;
let warn: ReturnType<typeof vi.spyOn>;
// The size observers the world has connected; `resized` reports a layout change to each.
const observed = new Set<ResizeObserverCallback>();
class FakeResizeObserver {
  constructor(private readonly callback: ResizeObserverCallback) {}
  observe() {
    observed.add(this.callback);
  }
  disconnect() {
    observed.delete(this.callback);
  }
}
const resized = () => [...observed].forEach((callback) => callback([], {} as ResizeObserver));
function setSize(width: number, height: number) {
  Object.defineProperty(container, 'clientWidth', { value: width, configurable: true });
  Object.defineProperty(container, 'clientHeight', { value: height, configurable: true });
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal('ResizeObserver', FakeResizeObserver);
  container = document.createElement('div');
  setSize(1280, 820);
  document.body.append(container);
  warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  observed.clear();
  container.remove();
  warn.mockRestore();
});

const hints = () => container.querySelectorAll('.wglhint');

function fakeWorld() {
  let lost = false;
  const gpu = { dispose: vi.fn() } as unknown as Gpu;
  const world: BuiltWorld & { lose(): void; gpu: Gpu } = {
    isContextLost: () => lost,
    wake: vi.fn(),
    dispose: vi.fn(),
    handOver: vi.fn(() => gpu),
    lose: () => (lost = true),
    gpu,
  };
  return world;
}

describe('starting the world', () => {
  it('retries a GPU refusal every 1.5 s and shows the hint once, after the fourth failure', () => {
    const build = vi.fn<BuildWorld>(() => {
      throw new Error('GPU refused');
    });
    const world = mountWorld(container, () => BUILT_IN_SPECIALISTS, inputs, build);
    expect(warn).toHaveBeenCalledTimes(1);
    expect(warn).toHaveBeenCalledWith('World failed to start, retrying in 1.5s', new Error('GPU refused'));
    vi.advanceTimersByTime(1499);
    expect(warn).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1);
    expect(warn).toHaveBeenCalledTimes(2);
    vi.advanceTimersByTime(1500);
    expect(hints()).toHaveLength(0);
    vi.advanceTimersByTime(1500);
    expect(warn).toHaveBeenCalledTimes(4);
    expect(hints()).toHaveLength(1);
    expect(hints()[0].textContent).toBe(HINT_TEXT);
    vi.advanceTimersByTime(1500 * 5);
    expect(warn).toHaveBeenCalledTimes(9);
    expect(hints()).toHaveLength(1);
    world.unmount();
    expect(hints()).toHaveLength(0);
    expect(container.childElementCount).toBe(0);
    vi.advanceTimersByTime(10_000);
    expect(warn).toHaveBeenCalledTimes(9);
  });

  it('retries a world whose programs failed after its build as one that failed in it, and not once unmounted', () => {
    const worlds: ReturnType<typeof fakeWorld>[] = [];
    const build = vi.fn<BuildWorld>(() => worlds[worlds.push(fakeWorld()) - 1]);
    const world = mountWorld(container, () => [], inputs, build);
    const linkFailure = new Error('orb: the program did not link');
    build.mock.calls[0][4].failed(linkFailure);
    expect(warn).toHaveBeenCalledWith('World failed to start, retrying in 1.5s', linkFailure);
    vi.advanceTimersByTime(1500);
    expect(build).toHaveBeenCalledTimes(2);

    // The failed world let its context go: a rebuild before the retry makes a new one, once.
    build.mock.calls[1][4].failed(linkFailure);
    world.rebuild();
    expect(worlds[1].handOver).not.toHaveBeenCalled();
    expect(build.mock.calls[2][5]).toBeUndefined();
    vi.advanceTimersByTime(1500);
    expect(build).toHaveBeenCalledTimes(3);

    world.unmount();
    build.mock.calls[2][4].failed(linkFailure);
    vi.advanceTimersByTime(10_000);
    expect(build).toHaveBeenCalledTimes(3);
  });

  it('starts a container without size on the first size it gets, at once and only then', () => {
    setSize(0, 0);
    const build = vi.fn<BuildWorld>(() => fakeWorld());
    mountWorld(container, () => [], inputs, build);
    vi.advanceTimersByTime(10_000);
    expect(build).not.toHaveBeenCalled();
    expect(warn).not.toHaveBeenCalled();

    setSize(1280, 0);
    resized();
    expect(build).not.toHaveBeenCalled();
    setSize(1280, 820);
    resized();
    expect(build).toHaveBeenCalledTimes(1);
    expect(observed.size).toBe(0);
    resized();
    expect(build).toHaveBeenCalledTimes(1);
  });

  it('stops waiting for a size when unmounted', () => {
    setSize(0, 0);
    const build = vi.fn<BuildWorld>(() => fakeWorld());
    mountWorld(container, () => [], inputs, build).unmount();
    expect(observed.size).toBe(0);
    setSize(800, 600);
    resized();
    expect(build).not.toHaveBeenCalled();
  });

  it('clears the count and the hint on the first success', () => {
    const built = fakeWorld();
    let failuresLeft = 5;
    const build = vi.fn<BuildWorld>(() => {
      if (failuresLeft-- > 0) throw new Error('GPU refused');
      return built;
    });
    mountWorld(container, () => [], inputs, build);
    vi.advanceTimersByTime(1500 * 4);
    expect(hints()).toHaveLength(1);
    vi.advanceTimersByTime(1500);
    expect(build).toHaveBeenCalledTimes(6);
    expect(hints()).toHaveLength(0);
    vi.advanceTimersByTime(60_000);
    expect(build).toHaveBeenCalledTimes(6);
  });

  it('builds from the specialists current at each attempt, with one label layer, on the context it has', () => {
    let team = BUILT_IN_SPECIALISTS.slice(0, 2);
    const worlds: ReturnType<typeof fakeWorld>[] = [];
    const build = vi.fn<BuildWorld>(() => worlds[worlds.push(fakeWorld()) - 1]);
    const world = mountWorld(container, () => team, inputs, build);
    team = BUILT_IN_SPECIALISTS.slice(0, 3);
    world.rebuild();
    expect(build.mock.calls.map((call) => call[2].length)).toEqual([2, 3]);
    expect(build.mock.calls[0][1]).toBe(build.mock.calls[1][1]);
    expect(container.querySelectorAll('.wlabels')).toHaveLength(1);
    expect(build.mock.calls.map((call) => call[5])).toEqual([undefined, worlds[0].gpu]);
    expect(worlds[0].dispose).not.toHaveBeenCalled();

    // A lost context is not carried over; one the new build could not use is let go.
    worlds[1].lose();
    world.rebuild();
    expect(worlds[1].handOver).not.toHaveBeenCalled();
    expect(worlds[1].dispose).toHaveBeenCalledTimes(1);
    expect(build.mock.calls[2][5]).toBeUndefined();
    build.mockImplementationOnce(() => {
      throw new Error('GPU refused');
    });
    world.rebuild();
    expect(worlds[2].gpu.dispose).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1500);
    expect(build.mock.calls.map((call) => call[5])).toEqual([undefined, worlds[0].gpu, undefined, worlds[2].gpu, undefined]);
  });
});

describe('a lost GPU context', () => {
  function mounted() {
    const worlds: ReturnType<typeof fakeWorld>[] = [];
    let reportLoss = () => {};
    const build = vi.fn<BuildWorld>((_c, _l, _s, _i, events) => {
      reportLoss = events.contextLost;
      const world = fakeWorld();
      worlds.push(world);
      return world;
    });
    const handle = mountWorld(container, () => [], inputs, build);
    return { handle, worlds, build, loseContext: () => (worlds.at(-1)!.lose(), reportLoss()) };
  }

  it('rebuilds the world when the context is still lost 4 s later', () => {
    const { worlds, build, loseContext } = mounted();
    loseContext();
    vi.advanceTimersByTime(3999);
    expect(build).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1);
    expect(worlds[0].dispose).toHaveBeenCalledTimes(1);
    expect(build).toHaveBeenCalledTimes(2);
  });

  it('leaves a context alone that came back in time', () => {
    const { worlds, build } = mounted();
    const restoredWorld = worlds[0];
    build.mock.calls[0][4].contextLost();
    vi.advanceTimersByTime(5000);
    expect(restoredWorld.dispose).not.toHaveBeenCalled();
    expect(build).toHaveBeenCalledTimes(1);
  });

  it('does nothing once the world is unmounted', () => {
    const { handle, build, loseContext } = mounted();
    loseContext();
    handle.unmount();
    vi.advanceTimersByTime(5000);
    expect(build).toHaveBeenCalledTimes(1);
  });
});
