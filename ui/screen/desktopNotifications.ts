// Tells the desktop what waits while the window is in the background: an approval (its buttons
// answer it as the banner's do), a mission delivered or failed, the Bridge gone after it answered.
// A press comes back from the host as "notification:action"; an approval answered anywhere takes
// its notification away.
import type { WaitingApprovals } from '../conversation/approvals';
import type { ApprovalChoice } from '../conversation/types';
import type { Mission } from '../missions/vocabulary';

export interface DesktopNotification {
  id: string;
  title: string;
  body: string;
  buttons: { action: string; label: string }[];
}

/** What notifications follow. */
export interface Watched {
  approvals: WaitingApprovals;
  missions: readonly Pick<Mission, 'id' | 'title' | 'brief' | 'status' | 'error'>[];
  /** Null until the Bridge first answers or fails. */
  bridgeReachable: boolean | null;
  assistantName: string;
}

/** What a notification stands for, and so where a press on it leads. */
export type NotificationTarget =
  | { kind: 'approval'; approvalId: string }
  | { kind: 'mission'; missionId: string }
  | { kind: 'bridge' };

export interface Notice {
  target: NotificationTarget;
  title: string;
  body: string;
  buttons: DesktopNotification['buttons'];
}

/** The press on the notification itself, as the host reports it. */
export const OPENED = 'open';
export const NOTIFICATION_ACTION_EVENT = 'notification:action';

const CHOICES: ReadonlyMap<string, ApprovalChoice> = new Map([
  ['approve', 'once'],
  ['always', 'always'],
  ['deny', 'deny'],
]);

/** What changed from `before` to `after` that the desktop hears of: new notices, and the approvals
 * no longer waiting. A mission counts only when seen before in another status, so a list loaded
 * from the Bridge with missions finished long ago says nothing. */
export function noticesBetween(before: Watched, after: Watched): { notices: Notice[]; answered: string[] } {
  const waitedBefore = new Set(before.approvals.map((approval) => approval.id));
  const waitsNow = new Set(after.approvals.map((approval) => approval.id));
  const notices: Notice[] = after.approvals
    .filter((approval) => !waitedBefore.has(approval.id))
    .map((approval) => ({
      target: { kind: 'approval', approvalId: approval.id },
      title: `${after.assistantName} waits for your approval`,
      body: approval.description,
      buttons: [
        { action: 'approve', label: 'Approve' },
        ...(approval.choices.includes('always') ? [{ action: 'always', label: 'Always' }] : []),
        { action: 'deny', label: 'Deny' },
      ],
    }));
  const statusBefore = new Map(before.missions.map((mission) => [mission.id, mission.status]));
  for (const mission of after.missions) {
    const was = statusBefore.get(mission.id);
    if (was === undefined || was === mission.status) continue;
    const name = mission.title || mission.brief;
    if (mission.status === 'done') {
      notices.push({ target: { kind: 'mission', missionId: mission.id }, title: 'Mission delivered', body: name, buttons: [] });
    } else if (mission.status === 'failed') {
      const body = mission.error ? `${name}: ${mission.error}` : name;
      notices.push({ target: { kind: 'mission', missionId: mission.id }, title: 'Mission failed', body, buttons: [] });
    }
  }
  if (before.bridgeReachable === true && after.bridgeReachable === false) {
    notices.push({
      target: { kind: 'bridge' },
      title: 'The Bridge cannot be reached',
      body: `${after.assistantName} cannot see approvals, missions or your accounts until it answers again.`,
      buttons: [],
    });
  }
  const answered = before.approvals.filter((approval) => !waitsNow.has(approval.id)).map((approval) => approval.id);
  return { notices, answered };
}

/** The host's limits: texts it would refuse are cut, with an ellipsis, on a character boundary. */
const TITLE_LIMIT_BYTES = 256;
const BODY_LIMIT_BYTES = 4096;

export function fitText(text: string, limitBytes: number): string {
  const encoder = new TextEncoder();
  const clean = text.replaceAll('\0', '');
  if (encoder.encode(clean).length <= limitBytes) return clean;
  let kept = '';
  let bytes = encoder.encode('…').length;
  for (const character of clean) {
    bytes += encoder.encode(character).length;
    if (bytes > limitBytes) break;
    kept += character;
  }
  return `${kept}…`;
}

export interface DesktopNotificationsDeps {
  notify(notification: DesktopNotification): Promise<unknown>;
  withdraw(id: string): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<() => void>;
  watched(): Watched;
  /** Called on every change of what `watched` reads. */
  subscribe(listener: () => void): () => void;
  /** The settings switch. */
  enabled(): boolean;
  /** The window has the focus: the user sees the screen itself. */
  focused(): boolean;
  answerApproval(id: string, choice: ApprovalChoice): void;
  openChat(): void;
  openMission(id: string): void;
}

/** `since`: what was already there; what changed after it is told when the notifier starts. */
export function createDesktopNotifications(deps: DesktopNotificationsDeps, since = deps.watched()) {
  let last = since;
  let count = 0;
  const shown = new Map<string, NotificationTarget>();
  let stopWatching = () => {};
  let stopListening = () => {};
  let disposed = false;

  const idOfApproval = (approvalId: string) =>
    [...shown].find(([, target]) => target.kind === 'approval' && target.approvalId === approvalId)?.[0];

  function forget(id: string): void {
    shown.delete(id);
    void deps.withdraw(id).catch(() => {});
  }

  function follow(): void {
    const now = deps.watched();
    const { notices, answered } = noticesBetween(last, now);
    last = now;
    for (const approvalId of answered) {
      const id = idOfApproval(approvalId);
      if (id !== undefined) forget(id);
    }
    if (notices.length === 0 || !deps.enabled() || deps.focused()) return;
    for (const notice of notices) {
      const id = `kesto-${++count}`;
      shown.set(id, notice.target);
      const notification = {
        id,
        title: fitText(notice.title, TITLE_LIMIT_BYTES),
        body: fitText(notice.body, BODY_LIMIT_BYTES),
        buttons: notice.buttons,
      };
      void deps.notify(notification).catch(() => shown.delete(id));
    }
  }

  function act(payload: unknown): void {
    if (typeof payload !== 'object' || payload === null) return;
    const { id, action } = payload as Record<string, unknown>;
    if (typeof id !== 'string' || typeof action !== 'string') return;
    const target = shown.get(id);
    if (!target) return;
    if (target.kind !== 'approval') shown.delete(id);
    if (target.kind === 'approval') {
      const choice = CHOICES.get(action);
      if (choice) deps.answerApproval(target.approvalId, choice);
      else if (action === OPENED) deps.openChat();
    } else if (target.kind === 'mission' && action === OPENED) {
      deps.openMission(target.missionId);
    }
  }

  return {
    start(): void {
      stopWatching = deps.subscribe(follow);
      follow();
      void deps.listen(NOTIFICATION_ACTION_EVENT, act).then((stop) => (disposed ? stop() : (stopListening = stop)));
    },
    dispose(): void {
      disposed = true;
      stopWatching();
      stopListening();
    },
  };
}
