import { afterEach, describe, expect, it } from 'vitest';
import { act, cleanup, render } from '@testing-library/preact';
import { useLayoutEffect } from 'preact/hooks';
import { createStore } from './store';
import { memo, useSyncExternalStore } from './viewHooks';

afterEach(cleanup);

describe('an outside store in a view', () => {
  it('follows every change, also one made before the view subscribed, and lets go when it goes', () => {
    const store = createStore('first');
    let listeners = 0;
    const subscribe = (listener: () => void) => {
      listeners++;
      const stop = store.subscribe(listener);
      return () => {
        listeners--;
        stop();
      };
    };
    function Reader() {
      return <p>{useSyncExternalStore(subscribe, store.snapshot)}</p>;
    }
    // Runs after the reader rendered but before its subscription.
    function EarlyWriter() {
      useLayoutEffect(() => store.update(() => 'changed early'), []);
      return null;
    }
    const view = render(
      <>
        <Reader />
        <EarlyWriter />
      </>,
    );
    expect(view.container.textContent).toBe('changed early');
    act(() => store.update(() => 'later'));
    expect(view.container.textContent).toBe('later');
    expect(listeners).toBe(1);
    view.unmount();
    expect(listeners).toBe(0);
  });
});

describe('a memoised view', () => {
  it('renders again only when a prop differs', () => {
    const renders: string[] = [];
    const Card = memo(function Card(props: { title: string; note?: string; onOpen?: () => void }) {
      renders.push(`${props.title}/${props.note ?? '-'}`);
      return <p>{props.title}</p>;
    });
    const open = () => {};
    const view = render(<Card title="A" onOpen={open} />);
    expect(renders).toEqual(['A/-']);
    const cases: Array<[props: { title: string; note?: string; onOpen?: () => void }, rendered: boolean]> = [
      [{ title: 'A', onOpen: open }, false],
      [{ title: 'A', onOpen: () => {} }, true],
      [{ title: 'B', onOpen: open }, true],
      [{ title: 'B', note: 'n', onOpen: open }, true],
      [{ title: 'B', onOpen: open }, true],
      [{ title: 'B' }, true],
    ];
    cases.forEach(([props, rendered], index) => {
      const before = renders.length;
      view.rerender(<Card {...props} />);
      expect(renders.length - before, `case ${index}`).toBe(rendered ? 1 : 0);
    });
    expect(view.container.textContent).toBe('B');
  });
});
