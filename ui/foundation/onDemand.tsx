// Views whose code comes in its own file, fetched the first time they show (or when prefetched).
import type { ComponentType } from 'preact';
import { useEffect, useState } from 'preact/hooks';

/** A view's code could not be fetched; the error boundary around it offers another try. */
export class ViewLoadError extends Error {
  constructor(cause: unknown) {
    super('view code could not be loaded', { cause });
  }
}

export type OnDemandView<P> = ComponentType<P> & {
  /** Fetches the code now so that the first showing is instant; a failure is left for that showing. */
  prefetch(): void;
};

/**
 * `load` resolves to the view; it runs once, and again only after it failed. While the code is on its
 * way nothing shows; when it cannot be fetched the view throws a `ViewLoadError` into its boundary.
 */
export function onDemand<P extends object>(load: () => Promise<ComponentType<P>>): OnDemandView<P> {
  let loaded: ComponentType<P> | undefined;
  let loading: Promise<ComponentType<P>> | undefined;
  const fetchView = () => {
    loading ??= load().then(
      (view) => (loaded = view),
      (error: unknown) => {
        loading = undefined;
        throw error;
      },
    );
    return loading;
  };

  function View(props: P) {
    const [Loaded, setLoaded] = useState(() => loaded);
    const [failure, setFailure] = useState<{ error: unknown }>();
    // Asks even when the code arrived between the render and this effect; the answer is then at once.
    useEffect(() => {
      if (Loaded) return;
      let live = true;
      fetchView().then(
        (view) => live && setLoaded(() => view),
        (error: unknown) => live && setFailure({ error }),
      );
      return () => {
        live = false;
      };
    }, [Loaded]);
    if (failure) throw new ViewLoadError(failure.error);
    return Loaded ? <Loaded {...props} /> : null;
  }
  View.prefetch = () => void fetchView().catch(() => undefined);
  return View;
}
