// The answer buttons of a waiting approval, one component for every place that shows one: the
// banner, the chat card, the specialist windows and the mission panel's node.
import type { WaitingApproval } from './approvals';
import type { ApprovalChoice } from './types';

export interface ApprovalProps {
  approval: WaitingApproval;
  onAnswer(id: string, choice: ApprovalChoice): void;
}

/** Approve, Always (when offered) and the refusal; they wait while an answer is on its way. */
export function ApprovalButtons({ approval, onAnswer, denyLabel }: ApprovalProps & { denyLabel: string }) {
  const answer = (choice: ApprovalChoice) => () => onAnswer(approval.id, choice);
  return (
    <div class="approval-buttons">
      <button class="btn" disabled={approval.answering} onClick={answer('once')}>
        Approve
      </button>
      {approval.choices.includes('always') && (
        <button class="ghost" disabled={approval.answering} onClick={answer('always')}>
          Always
        </button>
      )}
      <button class="ghost danger" disabled={approval.answering} onClick={answer('deny')}>
        {denyLabel}
      </button>
    </div>
  );
}

/** "+{n} more waiting" after the oldest approval; nothing when it waits alone. */
export function MoreWaiting({ more }: { more: number }) {
  return more > 0 ? <div class="approval-more">{`+${more} more waiting`}</div> : null;
}
