import type { ComponentChildren, Ref } from 'preact';
import { useEffect, useLayoutEffect, useRef } from 'preact/hooks';
import { useFocusTrap } from '../../foundation/focusTrap';
import { ApprovalButtons, MoreWaiting } from '../../conversation/ApprovalButtons';
import { oldestWaiting, type WaitingApprovals } from '../../conversation/approvals';
import type { ApprovalChoice, ChatMessage } from '../../conversation/types';

export interface ChatLayerProps {
  history: readonly ChatMessage[];
  liveReply: string;
  assistantName: string;
  connected: boolean;
  chatInput: string;
  /** The oldest shows as a card after the messages, since the banner is hidden while the layer is open. */
  approvals: WaitingApprovals;
  onAnswer(id: string, choice: ApprovalChoice): void;
  /** Bumped to move the focus into the input, in the same task that draws the change. */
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

interface ChatMessagesProps {
  class: string;
  history: readonly ChatMessage[];
  liveReply: string;
  assistantName: string;
  /** How many of the latest turns show. */
  shown: number;
  /** Shown while there is neither a turn nor a live reply. */
  empty: ComponentChildren;
  /** After the messages. */
  children?: ComponentChildren;
  /** Besides new turns and the live reply, what else scrolls the list to its end when it changes. */
  scrollOn?: unknown;
}

/** The latest turns and the live reply, kept scrolled to the newest. */
export function ChatMessages(props: ChatMessagesProps) {
  const { history, liveReply, assistantName, shown: count, empty, children, scrollOn } = props;
  const list = useRef<HTMLDivElement>(null);
  useEffect(() => {
    list.current?.scrollTo({ top: list.current.scrollHeight });
  }, [history, liveReply, scrollOn]);
  const shown = history.slice(-count);
  return (
    <div class={props.class} ref={list} role="log" aria-live="polite">
      {history.length === 0 && !liveReply && <div class="bubble muted">{empty}</div>}
      {shown.map((entry, index) => (
        <Bubble key={history.length - shown.length + index} {...entry} assistantName={assistantName} />
      ))}
      {liveReply && <Bubble role="assistant" content={liveReply} assistantName={assistantName} />}
      {children}
    </div>
  );
}

interface ChatInputRowProps {
  value: string;
  connected: boolean;
  placeholder: string;
  inputRef?: Ref<HTMLInputElement>;
  onInput(text: string): void;
  onSend(): void;
}

/** The input and its send button, both off while there is no connection. */
export function ChatInputRow({ value, connected, placeholder, inputRef, onInput, onSend }: ChatInputRowProps) {
  return (
    <form
      class="chat-row"
      onSubmit={(event) => {
        event.preventDefault();
        onSend();
      }}
    >
      <input
        ref={inputRef}
        class="chat-input"
        type="text"
        value={value}
        disabled={!connected}
        placeholder={placeholder}
        onInput={(event) => onInput(event.currentTarget.value)}
      />
      <button class="chat-send" type="submit" disabled={!connected || !value.trim()} aria-label="Send">
        ↑
      </button>
    </form>
  );
}

export function ChatLayer(props: ChatLayerProps) {
  const { history, liveReply, assistantName, connected, chatInput, focusRequest, onInput, onSend, onClose } = props;
  const { onAnswer } = props;
  const waiting = oldestWaiting(props.approvals);
  const input = useRef<HTMLInputElement>(null);
  const box = useRef<HTMLDivElement>(null);
  useFocusTrap(box);
  const pressedOnBackdrop = useRef(false);
  useLayoutEffect(() => {
    if (focusRequest > 0) input.current?.focus();
  }, [focusRequest]);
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
      <div class="chat-box glass" role="dialog" aria-label="Chat" ref={box}>
        <ChatMessages
          class="chat-list"
          history={history}
          liveReply={liveReply}
          assistantName={assistantName}
          shown={SHOWN_ENTRIES}
          empty={`Say "Hey ${assistantName}", hold the microphone, or type below. Try: "How are we doing?" or "Create an automation that …".`}
          scrollOn={waiting?.approval}
        >
          {waiting && (
            <div class="approval-card" role="group" aria-label="Approval">
              <div class="approval-text">{waiting.approval.description}</div>
              <ApprovalButtons approval={waiting.approval} onAnswer={onAnswer} denyLabel="No" />
              <MoreWaiting more={waiting.more} />
            </div>
          )}
        </ChatMessages>
        <ChatInputRow
          value={chatInput}
          connected={connected}
          placeholder={connected ? `You are talking to ${assistantName}…` : 'Connect to the Core first (settings)'}
          inputRef={input}
          onInput={onInput}
          onSend={onSend}
        />
      </div>
    </div>
  );
}
