// The dialog on screen; its code comes when the first dialog is asked for (or with the views
// fetched after the first frame).
import { useEffect, useRef, useState } from 'preact/hooks';
import type { DialogRequest } from './dialogService';
import { useFocusTrap } from '../focusTrap';
import './dialogs.css';

const PROMPT_FOCUS_DELAY_MS = 40;

export interface DialogBoxProps {
  request: DialogRequest;
  onAnswer: (accepted: boolean, text?: string) => void;
}

export function DialogBox({ request, onAnswer }: DialogBoxProps) {
  const isPrompt = request.kind === 'prompt';
  const [text, setText] = useState(isPrompt ? request.value : '');
  const input = useRef<HTMLInputElement>(null);
  const box = useRef<HTMLDivElement>(null);
  useFocusTrap(box);

  useEffect(() => {
    if (!isPrompt) return;
    const timer = setTimeout(() => input.current?.focus(), PROMPT_FOCUS_DELAY_MS);
    return () => clearTimeout(timer);
  }, [isPrompt]);

  const cancel = () => onAnswer(false);
  const accept = () => onAnswer(true, text);
  const blank = isPrompt && text.trim() === '';

  // Listening on the box, not the window: keys count only while the focus is inside it, and the
  // window's own shortcuts (Escape closing the screen behind) must not see the ones it answers.
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'Escape' && event.key !== 'Enter') return;
    event.preventDefault();
    event.stopPropagation();
    if (event.key === 'Escape') cancel();
    else accept();
  };

  // Only a press that starts on the backdrop itself cancels, so a drag out of the box does not.
  const onBackdropPress = (event: MouseEvent) => {
    if (event.target === event.currentTarget) cancel();
  };

  const danger = request.kind === 'confirm' && request.danger;
  return (
    <div class="dlg-backdrop" onMouseDown={onBackdropPress}>
      <div class="dlg-box" role="dialog" aria-modal="true" aria-label={request.title} tabIndex={-1} onKeyDown={onKeyDown} ref={box}>
        <div class="dlg-title">{request.title}</div>
        {request.body && <div class="dlg-body">{request.body}</div>}
        {isPrompt && (
          <input
            ref={input}
            class="dlg-input"
            type={request.masked ? 'password' : 'text'}
            placeholder={request.placeholder}
            value={text}
            onInput={(event) => setText(event.currentTarget.value)}
          />
        )}
        <div class="dlg-actions">
          <button type="button" class="dlg-btn" onClick={cancel}>
            Cancel
          </button>
          <button
            type="button"
            class={danger ? 'dlg-btn dlg-accept danger' : 'dlg-btn dlg-accept'}
            disabled={blank}
            onClick={accept}
          >
            {request.ok}
          </button>
        </div>
      </div>
    </div>
  );
}
