// The inbox's texts and counts, read from the held Bridge state; it sends nothing itself and
// hands prepared requests to the assistant instead.
import { briefingPlainText, type BridgeState, type MailAccount, type MailItem } from '../../services/records';

export const TELEGRAM = 'telegram';
export const WHATSAPP = 'whatsapp';

const SENDER_CUT = 34;
const BRIEFING_CUT = 90;

export const mailAccounts = (state: BridgeState | null): readonly MailAccount[] => state?.mail ?? [];

/** The channel the inbox opens on: the first mail account, else Telegram. */
export function openingChannel(state: BridgeState | null): string {
  return mailAccounts(state)[0]?.account || TELEGRAM;
}

export const unreadTotal = (state: BridgeState | null) =>
  mailAccounts(state).reduce((sum, account) => sum + account.unread, 0);

export const accountName = (account: string) => account.split('@')[0];

/** The sender without the address in angle brackets. */
export function senderText(item: MailItem): string {
  const { from } = item;
  const open = from.indexOf('<');
  const close = from.lastIndexOf('>');
  return (open >= 0 && close > open ? from.slice(0, open) + from.slice(close + 1) : from).trim();
}

export const listedSender = (item: MailItem) => senderText(item).slice(0, SENDER_CUT) || 'Unknown';

/** The briefing's first words without markdown marks, always followed by "…". */
export const briefingExcerpt = (text: string) => `${briefingPlainText(text).slice(0, BRIEFING_CUT)}…`;

/** "HH:MM" of a date-time text, as the Bridge writes it. */
export const briefingTime = (modified: string) => modified.slice(11, 16);

export const triageRequest = (channel: string) =>
  `Triage my inbox ${channel}: summarize the unread mail, most urgent first, with a proposed action for each message.`;

export const draftReplyRequest = (item: MailItem) =>
  `Write a draft reply to the email from ${senderText(item)} with subject "${item.subject}" and present it to me for approval.`;

export const summaryRequest = (item: MailItem) =>
  `Briefly summarize the email from ${senderText(item)} with subject "${item.subject}" and tell me whether any action is needed.`;
