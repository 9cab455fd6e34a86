import { useEffect, useRef } from 'preact/hooks';
import type { ChatMessage } from '../../conversation/types';

export interface ChatLayerProps {
  history: readonly ChatMessage[];
  liveReply: string;
  assistantName: string;
  connected: boolean;
  chatInput: string;
  /** Bumped to move the focus into the input (after the delay the caller chose). */
  focusRequest: number;
  onInput(text: string): void;
  onSend(): void;
  onClose(): void;
}

const SHOWN_ENTRIES = 8;

function Bubble({ role, content, assistantName }: ChatMessage & { assistantName: string }) {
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
  const input = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (focusRequest > 0) input.current?.focus();
  }, [focusRequest]);
  useEffect(() => {
    list.current?.scrollTo({ top: list.current.scrollHeight });
  }, [history, liveReply]);
  const shown = history.slice(-SHOWN_ENTRIES);
  const empty = history.length === 0 && !liveReply;
  return (
    <div
      class="chat-backdrop"
      onClick={(event) => {
        if (event.target === event.currentTarget) onClose();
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
