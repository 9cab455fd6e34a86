import { describe, expect, it, vi } from 'vitest';
import type { WaitingApproval } from '../conversation/approvals';
import type { MissionStatus } from '../missions/vocabulary';
import {
  createDesktopNotifications,
  fitText,
  noticesBetween,
  type DesktopNotification,
  type DesktopNotificationsDeps,
  NOTIFICATION_ACTION_EVENT,
  type Watched,
} from './desktopNotifications';

const approval = (id: string, description = `Do ${id}`, choices = ['once', 'always', 'deny']): WaitingApproval => ({
  id,
  runId: `run-${id}`,
  description,
  choices,
  answering: false,
});
const mission = (id: string, status: MissionStatus, error: string | null = null) => ({
  id,
  title: `Mission ${id}`,
  brief: `brief ${id}`,
  status,
  error,
});
const watched = (patch: Partial<Watched> = {}): Watched => ({
  approvals: [],
  missions: [],
  bridgeReachable: null,
  assistantName: 'Kesto',
  ...patch,
});

describe('noticesBetween', () => {
  it.each([
    ['nothing changed', watched({ approvals: [approval('a1')] }), watched({ approvals: [approval('a1')] }), []],
    [
      'a new approval, "Always" offered',
      watched(),
      watched({ approvals: [approval('a1', 'Send the invoice to Mara')] }),
      ['approval a1 | Kesto waits for your approval | Send the invoice to Mara | approve=Approve always=Always deny=Deny'],
    ],
    [
      'a new approval without "Always", beside an older one',
      watched({ approvals: [approval('a1')] }),
      watched({ approvals: [approval('a1'), approval('a2', 'Delete the draft', ['once', 'deny'])] }),
      ['approval a2 | Kesto waits for your approval | Delete the draft | approve=Approve deny=Deny'],
    ],
    [
      'a mission delivered and another failed',
      watched({ missions: [mission('m1', 'reviewing'), mission('m2', 'working')] }),
      watched({ missions: [mission('m1', 'done'), mission('m2', 'failed', 'research and strategy both failed')] }),
      [
        'mission m1 | Mission delivered | Mission m1 | ',
        'mission m2 | Mission failed | Mission m2: research and strategy both failed | ',
      ],
    ],
    [
      'missions loaded finished, paused or still working',
      watched({ missions: [mission('m1', 'working')] }),
      watched({ missions: [mission('m1', 'interrupted'), mission('m2', 'done'), mission('m3', 'failed')] }),
      [],
    ],
    [
      'the Bridge gone after answering',
      watched({ bridgeReachable: true }),
      watched({ bridgeReachable: false }),
      ['bridge | The Bridge cannot be reached | Kesto cannot see approvals, missions or your accounts until it answers again. | '],
    ],
    ['the Bridge failing from the start', watched(), watched({ bridgeReachable: false }), []],
    ['the Bridge failing again', watched({ bridgeReachable: false }), watched({ bridgeReachable: false }), []],
  ])('%s', (_, before, after, expected) => {
    const lines = noticesBetween(before, after).notices.map(({ target, title, body, buttons }) => {
      const what = target.kind === 'approval' ? `approval ${target.approvalId}` : target.kind === 'mission' ? `mission ${target.missionId}` : 'bridge';
      return `${what} | ${title} | ${body} | ${buttons.map((button) => `${button.action}=${button.label}`).join(' ')}`;
    });
    expect(lines).toEqual(expected);
  });

  it('names the approvals that stopped waiting, whoever answered them', () => {
    const before = watched({ approvals: [approval('a1'), approval('a2'), approval('a3')] });
    expect(noticesBetween(before, watched({ approvals: [approval('a2')] })).answered).toEqual(['a1', 'a3']);
  });
});

describe('fitText', () => {
  it.each([
    ['short text as it is', 'Send it', 20, 'Send it'],
    ['NUL characters taken out', 'a\0b', 20, 'ab'],
    ['cut with an ellipsis within the bytes', 'abcdefghij', 8, 'abcde…'],
    ['never through a character', 'ééééé', 8, 'éé…'],
    ['never through an emoji pair', '😀😀😀', 9, '😀…'],
  ])('%s', (_, text, limit, expected) => {
    expect(fitText(text, limit)).toBe(expected);
    expect(new TextEncoder().encode(fitText(text, limit)).length).toBeLessThanOrEqual(limit);
  });
});

/** A notifier over a state the test changes, with the host's calls recorded. */
function rig(
  options: { focused?: boolean; enabled?: boolean; notifyFails?: boolean; since?: Watched; now?: Partial<Watched> } = {},
) {
  let state = watched({ bridgeReachable: true, ...options.now });
  const listeners = new Set<() => void>();
  let press: (payload: unknown) => void = () => {};
  const sent: DesktopNotification[] = [];
  const withdrawn: string[] = [];
  const focus = { focused: options.focused ?? false, enabled: options.enabled ?? true };
  const deps = {
    notify: vi.fn(async (notification: DesktopNotification) => {
      if (options.notifyFails) throw new Error('no desktop');
      sent.push(notification);
    }),
    withdraw: vi.fn(async (id: string) => void withdrawn.push(id)),
    listen: async (event: string, handler: (payload: unknown) => void) => {
      if (event === NOTIFICATION_ACTION_EVENT) press = handler;
      return () => (press = () => {});
    },
    watched: () => state,
    subscribe: (listener: () => void) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    enabled: () => focus.enabled,
    focused: () => focus.focused,
    answerApproval: vi.fn(),
    openChat: vi.fn(),
    openMission: vi.fn(),
  } satisfies DesktopNotificationsDeps;
  const notifications = createDesktopNotifications(deps, options.since);
  notifications.start();
  return {
    deps,
    sent,
    withdrawn,
    focus,
    notifications,
    change(patch: Partial<Watched>) {
      state = { ...state, ...patch };
      listeners.forEach((listener) => listener());
    },
    press: (payload: unknown) => press(payload),
  };
}

describe('createDesktopNotifications', () => {
  it('sends what happens in the background with its own ids, and nothing while focused or switched off', async () => {
    const background = rig();
    background.change({ approvals: [approval('a1', 'Send the invoice')] });
    background.change({ bridgeReachable: false });
    await vi.waitFor(() => expect(background.sent).toHaveLength(2));
    expect(background.sent[0]).toEqual({
      id: 'kesto-1',
      title: 'Kesto waits for your approval',
      body: 'Send the invoice',
      buttons: [
        { action: 'approve', label: 'Approve' },
        { action: 'always', label: 'Always' },
        { action: 'deny', label: 'Deny' },
      ],
    });
    expect(background.sent[1]).toMatchObject({ id: 'kesto-2', title: 'The Bridge cannot be reached', buttons: [] });

    for (const options of [{ focused: true }, { enabled: false }]) {
      const quiet = rig(options);
      quiet.change({ approvals: [approval('a1')], bridgeReachable: false });
      await Promise.resolve();
      expect(quiet.deps.notify).not.toHaveBeenCalled();
    }
  });

  it('tells at its start what came after the state it was given, and not what was there before', async () => {
    const late = rig({
      since: watched({ approvals: [approval('a1')], bridgeReachable: true }),
      now: { approvals: [approval('a1'), approval('a2', 'Arrived meanwhile')] },
    });
    await vi.waitFor(() => expect(late.sent).toHaveLength(1));
    expect(late.sent[0]).toMatchObject({ id: 'kesto-1', body: 'Arrived meanwhile' });
    late.change({});
    await Promise.resolve();
    expect(late.deps.notify).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['approve', 'answer', 'once'],
    ['always', 'answer', 'always'],
    ['deny', 'answer', 'deny'],
    ['open', 'chat', null],
    ['constructor', 'nothing', null],
  ] as const)('a press on "%s" of an approval leads to %s', async (action, outcome, choice) => {
    const { deps, change, press } = rig();
    change({ approvals: [approval('a1'), approval('a2')] });
    await Promise.resolve();
    press({ id: 'kesto-2', action });
    expect(deps.answerApproval.mock.calls).toEqual(outcome === 'answer' ? [['a2', choice]] : []);
    expect(deps.openChat).toHaveBeenCalledTimes(outcome === 'chat' ? 1 : 0);
  });

  it('opens the mission pressed on, and ignores presses on what it did not send or that are malformed', async () => {
    const { deps, change, press } = rig();
    change({ missions: [mission('m7', 'delivering')] });
    change({ missions: [mission('m7', 'done')] });
    await Promise.resolve();
    for (const payload of [null, 'kesto-1', { id: 1, action: 'open' }, { id: 'kesto-9', action: 'open' }, { id: 'kesto-1' }])
      press(payload);
    expect(deps.openMission).not.toHaveBeenCalled();
    press({ id: 'kesto-1', action: 'open' });
    press({ id: 'kesto-1', action: 'open' });
    expect(deps.openMission.mock.calls).toEqual([['m7']]);
    expect(deps.answerApproval).not.toHaveBeenCalled();
  });

  it('withdraws an approval answered elsewhere, once, and leaves the others', async () => {
    const { change, sent, withdrawn, press, deps } = rig();
    change({ approvals: [approval('a1'), approval('a2')] });
    await vi.waitFor(() => expect(sent).toHaveLength(2));
    change({ approvals: [approval('a2')] });
    change({ approvals: [approval('a2')] });
    expect(withdrawn).toEqual(['kesto-1']);
    press({ id: 'kesto-1', action: 'approve' });
    expect(deps.answerApproval).not.toHaveBeenCalled();
  });

  it('forgets a notification the host refused, and stops following when disposed', async () => {
    const refused = rig({ notifyFails: true });
    refused.change({ approvals: [approval('a1')] });
    await vi.waitFor(() => expect(refused.deps.notify).toHaveBeenCalledTimes(1));
    await Promise.resolve();
    refused.press({ id: 'kesto-1', action: 'approve' });
    expect(refused.deps.answerApproval).not.toHaveBeenCalled();

    const ended = rig();
    ended.notifications.dispose();
    ended.change({ approvals: [approval('a1')] });
    ended.press({ id: 'kesto-1', action: 'approve' });
    expect(ended.deps.notify).not.toHaveBeenCalled();
  });
});
