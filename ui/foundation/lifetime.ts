// One owner for a view's timers and frame loops: ending it cancels everything it started, so a
// view that goes away needs no hand-written cleanup per timer.
import { useEffect, useState } from 'preact/hooks';

export interface Lifetime {
  readonly signal: AbortSignal;
  /** Runs `run` once after `ms`, unless the lifetime ends first; the returned function cancels it. */
  timeout(run: () => void, ms: number): () => void;
  /** Calls `run` every display frame until it returns false, the returned function is called, or the lifetime ends. */
  frame(run: (now: number) => boolean | void): () => void;
  end(): void;
}

export function createLifetime(): Lifetime {
  const controller = new AbortController();
  const cancels = new Set<() => void>();
  const none = () => undefined;
  /** Keeps `cancel` until the lifetime ends; the returned function runs it early, once. */
  const own = (cancel: () => void) => {
    const release = () => {
      if (cancels.delete(release)) cancel();
    };
    cancels.add(release);
    return release;
  };
  return {
    signal: controller.signal,
    timeout(run, ms) {
      if (controller.signal.aborted) return none;
      const timer = setTimeout(() => {
        release();
        run();
      }, ms);
      const release = own(() => clearTimeout(timer));
      return release;
    },
    frame(run) {
      if (controller.signal.aborted) return none;
      let request = requestAnimationFrame(function tick(now) {
        if (run(now) === false) release();
        else request = requestAnimationFrame(tick);
      });
      const release = own(() => cancelAnimationFrame(request));
      return release;
    },
    end() {
      controller.abort();
      for (const release of [...cancels]) release();
    },
  };
}

/** A lifetime that ends when the calling view goes away. */
export function useLifetime(): Lifetime {
  const [lifetime] = useState(createLifetime);
  useEffect(() => () => lifetime.end(), [lifetime]);
  return lifetime;
}
