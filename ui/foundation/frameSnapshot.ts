import { useEffect, useState } from 'preact/hooks';

interface Observable<T> {
  snapshot(): T;
  subscribe(listener: () => void): () => void;
}

/**
 * A store's snapshot, read at most once per display frame: a store that changes many times a
 * frame (text streaming in) costs one render per frame instead of one per change.
 */
export function useFrameSnapshot<T>(store: Observable<T>): T {
  const [value, setValue] = useState(store.snapshot);
  useEffect(() => {
    let request = 0;
    const unsubscribe = store.subscribe(() => {
      if (request !== 0) return;
      request = requestAnimationFrame(() => {
        request = 0;
        setValue(store.snapshot());
      });
    });
    setValue(store.snapshot());
    return () => {
      unsubscribe();
      cancelAnimationFrame(request);
    };
  }, [store]);
  return value;
}
