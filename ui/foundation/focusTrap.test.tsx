import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { useRef } from 'preact/hooks';
import { useFocusEntry } from './focusEntry';
import { useFocusTrap } from './focusTrap';

afterEach(cleanup);

function Trap({ name }: { name: string }) {
  const box = useRef<HTMLDivElement>(null);
  useFocusTrap(box);
  return (
    <div ref={box} role="dialog" aria-label={name}>
      <button>{`${name} first`}</button>
      <button disabled>{`${name} off`}</button>
      <button>{`${name} last`}</button>
    </div>
  );
}

function Page({ traps }: { traps: string[] }) {
  return (
    <>
      <button>Behind</button>
      {traps.map((name) => (
        <Trap key={name} name={name} />
      ))}
    </>
  );
}

const focused = () => document.activeElement?.textContent;
const tab = (shiftKey = false) => fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Tab', shiftKey });

describe('focus trap', () => {
  it('wraps Tab and Shift+Tab inside the top dialog and gives the focus back when each closes', () => {
    const view = render(<Page traps={[]} />);
    screen.getByText('Behind').focus();
    view.rerender(<Page traps={['Sheet']} />);
    tab();
    expect(focused()).toBe('Sheet first');
    screen.getByText('Sheet last').focus();
    tab();
    expect(focused()).toBe('Sheet first');
    tab(true);
    expect(focused()).toBe('Sheet last');

    // A dialog over the sheet holds the keyboard; closed, it gives the focus back to the sheet.
    view.rerender(<Page traps={['Sheet', 'Dialog']} />);
    tab();
    expect(focused()).toBe('Dialog first');
    tab(true);
    expect(focused()).toBe('Dialog last');
    view.rerender(<Page traps={['Sheet']} />);
    expect(focused()).toBe('Sheet last');
    view.rerender(<Page traps={[]} />);
    expect(focused()).toBe('Behind');
  });
});

function Panel() {
  const box = useFocusEntry<HTMLElement>();
  return (
    <section ref={box} tabIndex={-1} aria-label="Panel">
      <button>Inside</button>
    </section>
  );
}

function Screen({ open }: { open: boolean }) {
  return (
    <>
      <button>Rail</button>
      <button>Elsewhere</button>
      {open && <Panel />}
    </>
  );
}

describe('focus entry', () => {
  it.each<[string, string | null, string]>([
    ['closed from inside', 'Inside', 'Rail'],
    ['closed with the focus lost', null, 'Rail'],
    ['closed after the focus moved on', 'Elsewhere', 'Elsewhere'],
  ])('takes the focus on opening; %s (focus on %s), the focus ends on %s', (_case, focusBeforeClose, after) => {
    const view = render(<Screen open={false} />);
    screen.getByText('Rail').focus();
    view.rerender(<Screen open />);
    expect(document.activeElement).toBe(screen.getByRole('region', { name: 'Panel' }));
    if (focusBeforeClose) screen.getByText(focusBeforeClose).focus();
    else (document.activeElement as HTMLElement).blur();
    view.rerender(<Screen open={false} />);
    expect(focused()).toBe(after);
  });
});
