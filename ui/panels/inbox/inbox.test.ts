import { describe, expect, it } from 'vitest';
import { readBridgeState, readMailItem, senderWithoutAddress, unreadMail } from '../../services/records';
import { openingChannel } from './channels';
import { briefingExcerpt, draftReplyRequest, listedSender, summaryRequest, triageRequest } from './inbox';

describe('inbox texts', () => {
  it.each<[string, object, string, string]>([
    ['a name with an address', { from: 'Ann Lee <ann@example.org>' }, 'Ann Lee', 'Ann Lee'],
    ['only an address in brackets', { from: '<orders@shop.example>' }, '', 'Unknown'],
    ['no sender at all', {}, '', 'Unknown'],
    ['text after the address', { from: 'Desk <a@b> (EU)' }, 'Desk  (EU)', 'Desk  (EU)'],
    ['a long name', { from: `${'n'.repeat(40)} <x@y>` }, 'n'.repeat(40), 'n'.repeat(34)],
  ])('sender of %s', (_, raw, sender, listed) => {
    const item = readMailItem(raw);
    expect(senderWithoutAddress(item.from)).toBe(sender);
    expect(listedSender(item)).toBe(listed);
  });

  it('prepares the three requests exactly, with an empty sender and subject where the mail has none', () => {
    const item = readMailItem({ from: '<orders@shop.example>' });
    expect(draftReplyRequest(item)).toBe(
      'Write a draft reply to the email from  with subject "" and present it to me for approval.',
    );
    expect(summaryRequest(readMailItem({ from: 'Ann Lee <ann@example.org>', subject: 'Dinner?' }))).toBe(
      'Briefly summarize the email from Ann Lee with subject "Dinner?" and tell me whether any action is needed.',
    );
    expect(triageRequest('dorin@tandeo.app')).toBe(
      'Triage my inbox dorin@tandeo.app: summarize the unread mail, most urgent first, with a proposed action for each message.',
    );
  });

  it('shows the briefing without markdown marks, cut to 90 characters, always with "…"', () => {
    expect(briefingExcerpt('# Morning **brief** `ok`')).toBe(' Morning brief ok…');
    expect(briefingExcerpt('#'.repeat(5) + 'y'.repeat(100))).toBe(`${'y'.repeat(90)}…`);
  });

  it.each<[string, object | null, string, number]>([
    ['the first of two accounts', { mail: [{ account: 'a@x', unread: 2 }, { account: 'b@x', unread: 3 }] }, 'a@x', 5],
    ['Telegram without accounts', { mail: [] }, 'telegram', 0],
    ['Telegram before the first state', null, 'telegram', 0],
    ['a missing unread as 0', { mail: [{ account: 'a@x' }, { account: 'b@x', unread: 1 }] }, 'a@x', 1],
  ])('opens on %s', (_, raw, channel, unread) => {
    const state = raw && readBridgeState(raw);
    expect(openingChannel(state)).toBe(channel);
    expect(unreadMail(state)).toBe(unread);
  });
});
