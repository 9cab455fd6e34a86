// A panel only takes the focus when it opens and gives it back; unlike a dialog (focusTrap.ts) it
// leaves the keyboard free to leave it.
import { useEffect, useRef } from 'preact/hooks';
import type { RefObject } from 'preact';

/**
 * For a panel that covers the screen but leaves the chrome around it in reach: the element given
 * the answered ref (with a tabIndex of -1) takes the focus when it opens, so Tab goes on inside
 * it, and gives the focus back to what had it when it closes, unless the focus moved on elsewhere.
 */
export function useFocusEntry<T extends HTMLElement>(): RefObject<T> {
  const box = useRef<T>(null);
  useEffect(() => {
    const before = document.activeElement;
    const element = box.current;
    element?.focus({ preventScroll: true });
    return () => {
      const now = document.activeElement;
      const left = !now || now === document.body || !!element?.contains(now);
      if (left && before instanceof HTMLElement && before.isConnected) before.focus();
    };
  }, []);
  return box;
}
