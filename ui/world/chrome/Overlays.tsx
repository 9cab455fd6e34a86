// The small lines and cards that float over a bare world.
import type { ApprovalChoice, PendingApproval } from '../../conversation/types';

export interface ApprovalProps {
  approval: PendingApproval;
  /** An answer is on its way: the buttons wait for it. */
  answering: boolean;
  onAnswer(choice: ApprovalChoice): void;
}

/** Approve, Always (when offered) and the refusal; the banner and the chat layer's card share them. */
export function ApprovalButtons({ approval, answering, onAnswer, denyLabel }: ApprovalProps & { denyLabel: string }) {
  return (
    <div class="approval-buttons">
      <button class="btn" disabled={answering} onClick={() => onAnswer('once')}>
        Approve
      </button>
      {approval.choices.includes('always') && (
        <button class="ghost" disabled={answering} onClick={() => onAnswer('always')}>
          Always
        </button>
      )}
      <button class="ghost danger" disabled={answering} onClick={() => onAnswer('deny')}>
        {denyLabel}
      </button>
    </div>
  );
}

export function ApprovalBanner(props: ApprovalProps) {
  return (
    <div class="approval-banner" role="alert">
      <div class="approval-text">{props.approval.description}</div>
      <ApprovalButtons {...props} denyLabel="Deny" />
      <div class="approval-hint">Or just say "yes" or "no".</div>
    </div>
  );
}

export function Subtitle({ text }: { text: string }) {
  return <div class="subtitle">{text}</div>;
}

export function Hint() {
  return <div class="hint">Click an orb · every part opens as its own window · Esc closes everything</div>;
}

export function TalkHint({ recording }: { recording: boolean }) {
  return <div class="talk-hint">{recording ? 'Listening… release space to send' : 'Hold space and talk · Esc closes'}</div>;
}
