// Keeps the keyboard inside a dialog while it is open and gives the focus back to where it was
// when it closes (a panel only takes the focus: focusEntry.ts).
import { useLayoutEffect } from 'preact/hooks';
import type { RefObject } from 'preact';

const FOCUSABLE = 'button:not(:disabled), input:not(:disabled), select:not(:disabled), textarea:not(:disabled), [href], [tabindex]:not([tabindex="-1"])';

/** The element Tab (or Shift+Tab) moves to from `active` inside `box`, wrapping at its ends; null to let the browser move. */
export function wrappedTarget(box: HTMLElement, active: Element | null, backwards: boolean): HTMLElement | null {
  const stops = [...box.querySelectorAll<HTMLElement>(FOCUSABLE)];
  if (stops.length === 0) return box;
  const first = stops[0];
  const last = stops[stops.length - 1];
  if (!active || !box.contains(active)) return backwards ? last : first;
  if (backwards && active === first) return last;
  if (!backwards && active === last) return first;
  return null;
}

// Open dialogs, the latest on top: only the top one holds the keyboard.
const open: RefObject<HTMLElement>[] = [];

/** While mounted, Tab stays inside `box`; on unmount the focus returns to what had it before. */
export function useFocusTrap(box: RefObject<HTMLElement>): void {
  // Before the paint: a view may move the focus into itself in the same task that shows it.
  useLayoutEffect(() => {
    const before = document.activeElement;
    open.push(box);
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Tab' || !box.current || open.at(-1) !== box) return;
      const target = wrappedTarget(box.current, document.activeElement, event.shiftKey);
      if (!target) return;
      event.preventDefault();
      target.focus();
    };
    document.addEventListener('keydown', onKey, true);
    return () => {
      open.splice(open.indexOf(box), 1);
      document.removeEventListener('keydown', onKey, true);
      if (before instanceof HTMLElement && before.isConnected) before.focus();
    };
  }, [box]);
}
