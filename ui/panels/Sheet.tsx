import type { ComponentChildren } from 'preact';
import { useRef } from 'preact/hooks';
import { useFocusTrap } from '../foundation/focusTrap';
import './sheets.css';

interface SheetProps {
  label: string;
  /** Onboarding sits on a darker backdrop that ignores clicks. */
  dark?: boolean;
  onBackdrop?: () => void;
  children: ComponentChildren;
}

export function Sheet({ label, dark, onBackdrop, children }: SheetProps) {
  // Only a press that starts on the backdrop counts, so a text selection dragged out of a field
  // does not close the sheet.
  const pressedBackdrop = useRef(false);
  const box = useRef<HTMLDivElement>(null);
  useFocusTrap(box);
  return (
    <div
      class={`sheet-backdrop${dark ? ' dark' : ''}`}
      onMouseDown={(event) => (pressedBackdrop.current = event.target === event.currentTarget)}
      onClick={(event) => {
        if (onBackdrop && pressedBackdrop.current && event.target === event.currentTarget) onBackdrop();
        pressedBackdrop.current = false;
      }}
    >
      <div class="sheet" role="dialog" aria-label={label} ref={box}>
        {children}
      </div>
    </div>
  );
}
