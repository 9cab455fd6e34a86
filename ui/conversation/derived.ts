import { firstChars, lastChars } from '../foundation/text';
import type { ConversationState } from './controller';

type Shown = Pick<ConversationState, 'liveReply' | 'history'>;

/** The reply on screen: the one streaming, else the last finished one. */
function replyText({ liveReply, history }: Shown): string {
  if (liveReply) return liveReply;
  for (let i = history.length - 1; i >= 0; i--) {
    if (history[i].role === 'assistant') return history[i].content;
  }
  return '';
}

/** Approvals waiting here plus those the Bridge holds. */
export function awaitingCount({ approvals, bridgeState }: Pick<ConversationState, 'approvals' | 'bridgeState'>): number {
  return approvals.length + (bridgeState?.approvals.length ?? 0);
}

export function commandBarLine(state: Shown & Pick<ConversationState, 'activity'>, assistantName: string): string {
  if (state.activity) return `${assistantName} is using ${state.activity}`;
  const reply = replyText(state);
  if (reply) return firstChars(reply, 70);
  return `Ask ${assistantName} anything, or click a specialist orb…`;
}

/** The spoken-reply subtitle: the last two sentences, at most 170 characters from the end. */
export function subtitleText(state: Shown): string {
  const sentences = replyText(state).split(/(?<=[.!?])\s+/);
  return lastChars(sentences.slice(-2).join(' '), 170);
}
