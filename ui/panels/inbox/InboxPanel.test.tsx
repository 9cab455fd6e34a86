import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import type { WaitingApproval } from '../../conversation/approvals';
import { readBridgeState } from '../../services/records';
import { InboxPanel, type InboxPanelProps } from './InboxPanel';

afterEach(cleanup);

const state = readBridgeState({
  mail: [
    { account: 'dorin@tandeo.app', unread: 5, items: [] },
    { account: 'dorin.private@gmail.com', unread: 0, items: [{ from: 'Jonas <j@x>', subject: 'Dinner?', date: '2026-12-14T18:30:00' }] },
  ],
  approvals: [{}, {}],
});

function showInbox(props: Partial<InboxPanelProps> = {}) {
  const handlers = { onChannel: vi.fn(), answerApproval: vi.fn(), chat: { prepare: vi.fn(), send: vi.fn() } };
  render(
    <InboxPanel
      bridgeState={state}
      approvals={[]}
      awaiting={2}
      assistantName="Kesto"
      channel="dorin.private@gmail.com"
      openSources={() => undefined}
      onClose={() => undefined}
      {...handlers}
      {...props}
    />,
  );
  return handlers;
}

const approval = (choices: WaitingApproval['choices'], answering = false): WaitingApproval => ({
  id: 'a1',
  runId: 'r1',
  description: 'Send the invoice to Mara',
  choices,
  answering,
});
const later: WaitingApproval = { id: 'a2', runId: 'r2', description: 'Book the table', choices: ['once', 'deny'], answering: false };

describe('inbox panel', () => {
  it('counts approvals waiting at the Bridge while the card says "Nothing open"', () => {
    showInbox();
    expect(screen.getByText('Awaiting you · 2')).toBeTruthy();
    expect(screen.getByText('Nothing open')).toBeTruthy();
    expect(screen.getByText('AWAITING YOU').previousElementSibling?.textContent).toBe('2');
    expect(screen.getByText('CHANNELS').previousElementSibling?.textContent).toBe('3');
  });

  it.each([
    [['once', 'deny'], ['Approve', 'No']],
    [['once', 'always', 'deny'], ['Approve', 'Always', 'No']],
  ])('offers "Always" only when the oldest waiting approval does (%j), and says how many more wait', (choices, buttons) => {
    const { answerApproval } = showInbox({ approvals: [approval(choices), later], awaiting: 4 });
    const card = screen.getByText('Send the invoice to Mara').parentElement!;
    expect([...card.querySelectorAll('button')].map((button) => button.textContent)).toEqual(buttons);
    expect(card.textContent).toContain('+1 more waiting');
    expect(screen.queryByText('Book the table')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'No' }));
    expect(answerApproval).toHaveBeenCalledWith('a1', 'deny');
  });

  it('holds the approval buttons while an answer is on its way', () => {
    const { answerApproval } = showInbox({ approvals: [approval(['once', 'always', 'deny'], true)] });
    const buttons = [...screen.getByText('Send the invoice to Mara').parentElement!.querySelectorAll('button')];
    buttons.forEach((button) => fireEvent.click(button));
    expect(buttons.map((button) => button.disabled)).toEqual([true, true, true]);
    expect(answerApproval).not.toHaveBeenCalled();
  });

  it('shows the chosen account and sends its prepared requests', () => {
    const { chat, onChannel } = showInbox();
    expect(screen.getByText('Gmail · dorin.private')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Draft reply' }));
    expect(chat.send).toHaveBeenCalledWith(
      'Write a draft reply to the email from Jonas with subject "Dinner?" and present it to me for approval.',
    );
    fireEvent.click(screen.getByRole('button', { name: /✦ Ask Kesto to triage/ }));
    expect(chat.send).toHaveBeenLastCalledWith(expect.stringMatching(/^Triage my inbox dorin\.private@gmail\.com: /));
    fireEvent.click(screen.getByRole('button', { name: /Telegram/ }));
    expect(onChannel).toHaveBeenCalledWith('telegram');
    expect((screen.getByRole('button', { name: /Slack/ }) as HTMLButtonElement).disabled).toBe(true);
  });

  it('shows a vanished account with 0 unread and the empty line', () => {
    showInbox({ channel: 'gone@x.com' });
    expect(screen.getByText('0 unread')).toBeTruthy();
    expect(screen.getByText('No recent messages in this view — ask Kesto for a triage.')).toBeTruthy();
  });
});
