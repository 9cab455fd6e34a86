import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render } from '@testing-library/preact';
import { useCoalescedSnapshot } from './coalescedSnapshot';
import { createStore } from './store';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

/** A reader of a streamed text, with display frames that come only when `drawFrame` is called. */
function showReader() {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  let frameCallbacks = new Map<number, FrameRequestCallback>();
  let lastRequest = 0;
  vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => {
    frameCallbacks.set(++lastRequest, callback);
    return lastRequest;
  });
  vi.stubGlobal('cancelAnimationFrame', (request: number) => frameCallbacks.delete(request));
  const store = createStore('');
  const renders: string[] = [];
  function Reader() {
    const text = useCoalescedSnapshot(store);
    renders.push(text);
    return <p>{text}</p>;
  }
  const view = render(<Reader />);
  renders.length = 0;
  return {
    view,
    renders,
    stream: (pieces: string[]) => act(() => pieces.forEach((piece) => store.update((text) => text + piece))),
    drawFrame: () =>
      act(() => {
        const due = frameCallbacks;
        frameCallbacks = new Map();
        due.forEach((callback) => callback(performance.now()));
      }),
    wait: (ms: number) =>
      act(() => {
        vi.advanceTimersByTime(ms);
      }),
  };
}

describe('a store read once per display frame', () => {
  it('renders what changed between two frames once, with all of it, when the frame comes', async () => {
    const { view, renders, stream, drawFrame, wait } = showReader();
    stream(['one ', 'two ', 'three ']);
    await wait(100);
    expect(renders).toEqual([]);
    await drawFrame();
    stream(['four']);
    await drawFrame();
    await drawFrame();
    await wait(1000);
    expect(renders).toEqual(['one two three ', 'one two three four']);
    expect(view.container.textContent).toBe('one two three four');
  });

  it('renders a quarter of a second after a change when no frame comes', async () => {
    const { renders, stream, wait } = showReader();
    stream(['a', 'b']);
    await wait(249);
    expect(renders).toEqual([]);
    await wait(1);
    expect(renders).toEqual(['ab']);
  });
});
