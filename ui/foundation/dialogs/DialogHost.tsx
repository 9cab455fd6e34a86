import { useEffect, useRef, useState } from 'preact/hooks';
import { dialogService, type DialogRequest, type DialogService } from './dialogService';
import { useFocusTrap } from '../focusTrap';
import './dialogs.css';

const PROMPT_FOCUS_DELAY_MS = 40;

/** Placed once by the main screen; draws the dialog request on screen above everything else. */
export function DialogHost({ service = dialogService }: { service?: DialogService }) {
  const [request, setRequest] = useState<DialogRequest | null>(null);

  useEffect(() => {
    const unsubscribe = service.subscribe(() => setRequest(service.current()));
    const detach = service.attachHost();
    setRequest(service.current());
    return () => {
      unsubscribe();
      detach();
    };
  }, [service]);

  if (!request) return null;
  // Keyed by request so that a new request starts with its own input text.
  return <DialogBox key={request.id} request={request} onAnswer={service.answer} />;
}

interface DialogBoxProps {
  request: DialogRequest;
  onAnswer: (accepted: boolean, text?: string) => void;
}

function DialogBox({ request, onAnswer }: DialogBoxProps) {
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
