// The two pieces of preact/compat the views use. Importing compat itself would add its weight to
// the start and rewrite every element's props (onChange, onFocus, SVG names) behind our back.
import { Component, createElement, type ComponentChildren, type FunctionComponent } from 'preact';
import { useEffect, useLayoutEffect, useState } from 'preact/hooks';

/**
 * An outside store's current snapshot; the view renders again when a change gives a different one
 * (compared with Object.is), including a change made between the render and the subscription.
 */
export function useSyncExternalStore<T>(subscribe: (onChange: () => void) => () => void, snapshot: () => T): T {
  const value = snapshot();
  const [{ seen }, rerender] = useState(() => ({ seen: { value, snapshot } }));
  const renderIfChanged = () => {
    if (!Object.is(seen.value, seen.snapshot())) rerender({ seen });
  };
  useLayoutEffect(() => {
    seen.value = value;
    seen.snapshot = snapshot;
    renderIfChanged();
    // eslint-disable-next-line react-hooks/exhaustive-deps -- `seen` is the same object for the view's life
  }, [subscribe, value, snapshot]);
  useEffect(() => {
    renderIfChanged();
    return subscribe(renderIfChanged);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- as above
  }, [subscribe]);
  return value;
}

function sameProps(a: object, b: object): boolean {
  const left = a as Record<string, unknown>;
  const right = b as Record<string, unknown>;
  for (const key in left) if (!(key in right)) return false;
  for (const key in right) if (!Object.is(left[key], right[key])) return false;
  return true;
}

/** A view that renders again only when one of its props changes (shallowly). */
export function memo<P extends object>(view: FunctionComponent<P>): FunctionComponent<P> {
  class Memo extends Component<P> {
    shouldComponentUpdate(next: P): boolean {
      return !sameProps(this.props, next);
    }
    render(props: P & { children?: ComponentChildren }) {
      return createElement(view, props);
    }
  }
  return Memo as unknown as FunctionComponent<P>;
}
