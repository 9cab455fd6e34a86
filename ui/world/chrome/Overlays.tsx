// The small lines and cards that float over a bare world.
import { ApprovalButtons, MoreWaiting, type ApprovalProps } from '../../conversation/ApprovalButtons';

/** The oldest waiting approval, and how many more wait behind it. */
export function ApprovalBanner(props: ApprovalProps & { more: number }) {
  return (
    <div class="approval-banner" role="alert">
      <div class="approval-text">{props.approval.description}</div>
      <ApprovalButtons {...props} denyLabel="Deny" />
      <MoreWaiting more={props.more} />
      <div class="approval-hint">Or just say "yes" or "no".</div>
    </div>
  );
}

/**
 * The oldest waiting approval as one line under the command bar, for when a panel or windows
 * hide the banner: its text cut to the line, its answer buttons, and how many more wait.
 */
export function ApprovalLine(props: ApprovalProps & { more: number }) {
  return (
    <div class="approval-line" role="alert" aria-label="Waiting approval">
      <span class="approval-line-text" title={props.approval.description}>
        {props.approval.description}
      </span>
      <ApprovalButtons {...props} denyLabel="Deny" />
      <MoreWaiting more={props.more} />
    </div>
  );
}

export function Subtitle({ text }: { text: string }) {
  return <div class="subtitle">{text}</div>;
}

export function Hint() {
  return <div class="hint">Click an orb · every part opens as its own window · Esc closes the one in front</div>;
}

export function TalkHint({ recording }: { recording: boolean }) {
  return <div class="talk-hint">{recording ? 'Listening… release space to send' : 'Hold space and talk · Esc closes'}</div>;
}
