// Talking to the assistant on one specialist's behalf: the latest turns of the conversation and
// an input bound to the specialist draft.
import type { ChatMessage } from '../../conversation/types';
import type { Specialist } from '../catalog';
import { chatExample } from '../catalogTexts';
import { ChatInputRow, ChatMessages } from '../chrome/ChatLayer';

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
  const send = () => {
    const text = draft.trim();
    if (!connected || !text) return;
    onDraft('');
    onSend(text);
  };
  return (
    <>
      <ChatMessages
        class="fw-chat-list"
        history={history}
        liveReply={liveReply}
        assistantName={assistantName}
        shown={SHOWN_ENTRIES}
        empty={`Ask ${specialist.name} anything — e.g. "${chatExample(specialist.id)}"`}
      />
      <ChatInputRow
        value={draft}
        connected={connected}
        placeholder={connected ? `Ask ${specialist.name} anything…` : 'Connect to the Core first'}
        onInput={onDraft}
        onSend={send}
      />
    </>
  );
}
