import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createLifetime } from './lifetime';

beforeEach(() => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame'] }));
afterEach(() => vi.useRealTimers());

describe('lifetime', () => {
  it('ends every timer and frame loop it started, and starts nothing once ended', () => {
    const lifetime = createLifetime();
    const fired = vi.fn();
    const frames = vi.fn();
    lifetime.timeout(fired, 100);
    lifetime.frame(frames);
    vi.advanceTimersByTime(40);
    const framesBefore = frames.mock.calls.length;
    expect(framesBefore).toBeGreaterThan(0);
    lifetime.end();
    vi.advanceTimersByTime(500);
    expect(fired).not.toHaveBeenCalled();
    expect(frames).toHaveBeenCalledTimes(framesBefore);
    expect(lifetime.signal.aborted).toBe(true);
    lifetime.timeout(fired, 0);
    vi.advanceTimersByTime(10);
    expect(fired).not.toHaveBeenCalled();
  });

  it('stops a frame loop that answers false, and a timer cancelled by its own handle', () => {
    const lifetime = createLifetime();
    let count = 0;
    lifetime.frame(() => ++count < 3);
    const fired = vi.fn();
    const cancel = lifetime.timeout(fired, 50);
    cancel();
    vi.advanceTimersByTime(1000);
    expect(count).toBe(3);
    expect(fired).not.toHaveBeenCalled();
  });
});
