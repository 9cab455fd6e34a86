// The small lines and cards that float over a bare world.
import type { ApprovalChoice, PendingApproval } from '../../conversation/types';

export function ApprovalBanner({ approval, onAnswer }: { approval: PendingApproval; onAnswer(choice: ApprovalChoice): void }) {
  return (
    <div class="approval-banner" role="alert">
      <div class="approval-text">{approval.description}</div>
      <div class="approval-buttons">
        <button class="btn" onClick={() => onAnswer('once')}>
          Approve
        </button>
        {approval.choices.includes('always') && (
          <button class="ghost" onClick={() => onAnswer('always')}>
            Always
          </button>
        )}
        <button class="ghost danger" onClick={() => onAnswer('deny')}>
          Deny
        </button>
      </div>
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
