// Talking to the assistant on one specialist's behalf: the latest turns of the conversation and
// an input bound to the specialist draft.
import { useEffect, useRef } from 'preact/hooks';
import type { ChatMessage } from '../../conversation/types';
import { chatExample, type Specialist } from '../catalog';
import { Bubble } from '../chrome/ChatLayer';

export interface SpecialistChatProps {
  specialist: Specialist;
  history: readonly ChatMessage[];
  liveReply: string;
  assistantName: string;
  connected: boolean;
  draft: string;
  onDraft(text: string): void;
  /** Called with the trimmed draft, after the draft was emptied. */
  onSend(text: string): void;
}

const SHOWN_ENTRIES = 6;

export function SpecialistChat(props: SpecialistChatProps) {
  const { specialist, history, liveReply, assistantName, connected, draft, onDraft, onSend } = props;
  const list = useRef<HTMLDivElement>(null);
  useEffect(() => {
    list.current?.scrollTo({ top: list.current.scrollHeight });
  }, [history, liveReply]);
  const shown = history.slice(-SHOWN_ENTRIES);
  const text = draft.trim();
  const send = () => {
    if (!connected || !text) return;
    onDraft('');
    onSend(text);
  };
  return (
    <>
      <div class="fw-chat-list" ref={list}>
        {history.length === 0 && !liveReply && (
          <div class="bubble muted">
            Ask {specialist.name} anything — e.g. "{chatExample(specialist.id)}"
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
          send();
        }}
      >
        <input
          class="chat-input"
          type="text"
          value={draft}
          disabled={!connected}
          placeholder={connected ? `Ask ${specialist.name} anything…` : 'Connect to the Core first'}
          onInput={(event) => onDraft(event.currentTarget.value)}
        />
        <button class="chat-send" type="submit" disabled={!connected || !text} aria-label="Send">
          ↑
        </button>
      </form>
    </>
  );
}
