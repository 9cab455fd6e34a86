import { useEffect, useState } from 'preact/hooks';

interface Observable<T> {
  snapshot(): T;
  subscribe(listener: () => void): () => void;
}

/** The longest a change waits for a frame; a hidden window gives none. */
const LATEST_MS = 250;

/**
 * A store's snapshot, read once per display frame just before it is drawn: any number of changes
 * within a frame (text streaming in) cost one render, and no render is made that no frame shows.
 * Where frames do not come, the snapshot is read `LATEST_MS` after the first change.
 */
export function useCoalescedSnapshot<T>(store: Observable<T>): T {
  const [value, setValue] = useState(store.snapshot);
  useEffect(() => {
    let frame = 0;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const take = () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
      timer = undefined;
      setValue(store.snapshot());
    };
    const unsubscribe = store.subscribe(() => {
      if (timer !== undefined) return;
      frame = requestAnimationFrame(take);
      timer = setTimeout(take, LATEST_MS);
    });
    setValue(store.snapshot());
    return () => {
      unsubscribe();
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [store]);
  return value;
}
