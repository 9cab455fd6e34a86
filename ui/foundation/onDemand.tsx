// Code that comes in its own file, fetched the first time it is needed (or when prefetched): views,
// and the state objects behind views that the first screen does not show.
import type { ComponentChildren, ComponentType } from 'preact';
import { useEffect, useState } from 'preact/hooks';

/** A view's code could not be fetched; the error boundary around it offers another try. */
export class ViewLoadError extends Error {
  constructor(cause: unknown) {
    super('view code could not be loaded', { cause });
  }
}

export interface OnDemandPart<T> {
  /** Loads once; again only after a failure. */
  get(): Promise<T>;
  /** The part if it has arrived. */
  current(): T | undefined;
  /** Loads now so that the first use is instant; a failure is left for that use. */
  prefetch(): void;
}

export function onDemandPart<T>(load: () => Promise<T>): OnDemandPart<T> {
  let loaded: T | undefined;
  let loading: Promise<T> | undefined;
  const get = () =>
    (loading ??= load().then(
      (part) => (loaded = part),
      (error: unknown) => {
        loading = undefined;
        throw error;
      },
    ));
  return { get, current: () => loaded, prefetch: () => void get().catch(() => undefined) };
}

/**
 * The part once it has arrived (undefined before). Asks even when it arrived between the render and
 * the effect; the answer is then at once. When it cannot be fetched the view throws a
 * `ViewLoadError` into its boundary, whose "Try again" asks again.
 */
export function useOnDemandPart<T>(part: OnDemandPart<T>): T | undefined {
  const [loaded, setLoaded] = useState(() => part.current());
  const [failure, setFailure] = useState<{ error: unknown }>();
  useEffect(() => {
    if (loaded !== undefined) return;
    let live = true;
    part.get().then(
      (value) => live && setLoaded(() => value),
      (error: unknown) => live && setFailure({ error }),
    );
    return () => {
      live = false;
    };
  }, [part, loaded]);
  if (failure) throw new ViewLoadError(failure.error);
  return loaded;
}

/** Renders `children` with the part once it has arrived; nothing while it is on its way. */
export function WithPart<T>({ part, children }: { part: OnDemandPart<T>; children: (value: T) => ComponentChildren }) {
  const value = useOnDemandPart(part);
  return <>{value === undefined ? null : children(value)}</>;
}

export type OnDemandView<P> = ComponentType<P> & Pick<OnDemandPart<unknown>, 'prefetch'>;

/** `load` resolves to the view; while its code is on its way nothing shows. */
export function onDemand<P extends object>(load: () => Promise<ComponentType<P>>): OnDemandView<P> {
  const code = onDemandPart(load);
  function View(props: P) {
    const Loaded = useOnDemandPart(code);
    return Loaded ? <Loaded {...props} /> : null;
  }
  View.prefetch = code.prefetch;
  return View;
}
