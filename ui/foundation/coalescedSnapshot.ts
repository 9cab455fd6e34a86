import { useEffect, useState } from 'preact/hooks';

interface Observable<T> {
  snapshot(): T;
  subscribe(listener: () => void): () => void;
}

/** About one display frame. A timer, not a frame request: those stall while the page draws nothing. */
const COALESCE_MS = 16;

/**
 * A store's snapshot, read at most once per frame's time: a store that changes many times a
 * frame (text streaming in) costs one render instead of one per change.
 */
export function useCoalescedSnapshot<T>(store: Observable<T>): T {
  const [value, setValue] = useState(store.snapshot);
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const unsubscribe = store.subscribe(() => {
      timer ??= setTimeout(() => {
        timer = undefined;
        setValue(store.snapshot());
      }, COALESCE_MS);
    });
    setValue(store.snapshot());
    return () => {
      unsubscribe();
      clearTimeout(timer);
    };
  }, [store]);
  return value;
}
