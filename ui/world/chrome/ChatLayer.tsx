import { useEffect, useRef } from 'preact/hooks';
import type { ApprovalChoice, ChatMessage, PendingApproval } from '../../conversation/types';
import { ApprovalButtons } from './Overlays';

export interface ChatLayerProps {
  history: readonly ChatMessage[];
  liveReply: string;
  assistantName: string;
  connected: boolean;
  chatInput: string;
  /** Shown as a card after the messages, since the banner is hidden while the layer is open. */
  approval: PendingApproval | null;
  answeringApproval: boolean;
  onAnswer(choice: ApprovalChoice): void;
  /** Bumped to move the focus into the input (after the delay the caller chose). */
  focusRequest: number;
  onInput(text: string): void;
  onSend(): void;
  onClose(): void;
}

const SHOWN_ENTRIES = 8;

export function Bubble({ role, content, assistantName }: ChatMessage & { assistantName: string }) {
  if (role === 'user') return <div class="bubble user">{content}</div>;
  return (
    <div class="bubble assistant">
      <div class="bubble-name">{assistantName}</div>
      {content}
    </div>
  );
}

export function ChatLayer(props: ChatLayerProps) {
  const { history, liveReply, assistantName, connected, chatInput, focusRequest, onInput, onSend, onClose } = props;
  const { approval, answeringApproval, onAnswer } = props;
  const input = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const pressedOnBackdrop = useRef(false);
  useEffect(() => {
    if (focusRequest > 0) input.current?.focus();
  }, [focusRequest]);
  useEffect(() => {
    list.current?.scrollTo({ top: list.current.scrollHeight });
  }, [history, liveReply, approval]);
  const shown = history.slice(-SHOWN_ENTRIES);
  const empty = history.length === 0 && !liveReply;
  // Only a press that starts and ends on the backdrop closes: a text selection dragged out of
  // the box, or a press on the backdrop released over the box, leaves the layer open.
  return (
    <div
      class="chat-backdrop"
      onMouseDown={(event) => {
        pressedOnBackdrop.current = event.target === event.currentTarget;
      }}
      onMouseUp={(event) => {
        if (pressedOnBackdrop.current && event.target === event.currentTarget) onClose();
        pressedOnBackdrop.current = false;
      }}
    >
      <div class="chat-box glass" role="dialog" aria-label="Chat">
        <div class="chat-list" ref={list}>
          {empty && (
            <div class="bubble muted">
              Say "Hey {assistantName}", hold the microphone, or type below. Try: "How are we doing?" or "Create an
              automation that …".
            </div>
          )}
          {shown.map((entry, index) => (
            <Bubble key={history.length - shown.length + index} {...entry} assistantName={assistantName} />
          ))}
          {liveReply && <Bubble role="assistant" content={liveReply} assistantName={assistantName} />}
          {approval && (
            <div class="approval-card" role="group" aria-label="Approval">
              <div class="approval-text">{approval.description}</div>
              <ApprovalButtons approval={approval} answering={answeringApproval} onAnswer={onAnswer} denyLabel="No" />
            </div>
          )}
        </div>
        <form
          class="chat-row"
          onSubmit={(event) => {
            event.preventDefault();
            onSend();
          }}
        >
          <input
            ref={input}
            class="chat-input"
            type="text"
            value={chatInput}
            disabled={!connected}
            placeholder={connected ? `You are talking to ${assistantName}…` : 'Connect to the Core first (settings)'}
            onInput={(event) => onInput(event.currentTarget.value)}
          />
          <button class="chat-send" type="submit" disabled={!connected || !chatInput.trim()} aria-label="Send">
            ↑
          </button>
        </form>
      </div>
    </div>
  );
}
