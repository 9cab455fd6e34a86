// A minimal observable value: immutable snapshots, replaced whole, with change listeners.
export interface Store<T> {
  snapshot(): T;
  subscribe(listener: () => void): () => void;
  update(change: (current: T) => T): void;
}

export function createStore<T>(initial: T): Store<T> {
  let current = initial;
  const listeners = new Set<() => void>();
  return {
    snapshot: () => current,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    update(change) {
      const next = change(current);
      if (next === current) return;
      current = next;
      for (const listener of [...listeners]) listener();
    },
  };
}
