import type { ComponentChildren } from 'preact';
import { useFocusEntry } from '../../foundation/focusEntry';
import { GlowBackdrop } from './GlowBackdrop';
import './panelSheet.css';

export interface PanelSheetProps {
  eyebrow: string;
  /** The title's plain start and its emphasised end. */
  title: string;
  emphasis: string;
  subtitle?: string;
  bar?: ComponentChildren;
  /** Buttons beside the close button. */
  actions?: ComponentChildren;
  onClose(): void;
  children: ComponentChildren;
}

/** The frame the knowledge and inbox panels share: a glass plane over the world with a head, a bar and a scrolling body. */
export function PanelSheet({ eyebrow, title, emphasis, subtitle, bar, actions, onClose, children }: PanelSheetProps) {
  const box = useFocusEntry<HTMLElement>();
  return (
    <section class="panel-sheet-layer" aria-label={eyebrow} tabIndex={-1} ref={box}>
      <GlowBackdrop />
      <div class="glass-plane panel-sheet">
        <header class="panel-sheet-head">
          <div class="panel-sheet-eyebrow">{eyebrow}</div>
          <h2 class="panel-sheet-title">
            {title}
            <em>{emphasis}</em>
          </h2>
          {subtitle ? <p class="panel-sheet-subtitle">{subtitle}</p> : null}
          <div class="panel-sheet-actions">
            {actions}
            <button class="panel-sheet-close" aria-label="Close" onClick={onClose}>
              ✕
            </button>
          </div>
        </header>
        {bar ? <div class="panel-sheet-bar">{bar}</div> : null}
        <div class="panel-sheet-body">{children}</div>
      </div>
    </section>
  );
}
