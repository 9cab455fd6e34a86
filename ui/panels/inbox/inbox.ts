// The inbox's texts and counts, read from the held Bridge state; it sends nothing itself and
// hands prepared requests to the assistant instead.
import { firstChars } from '../../foundation/text';
import { briefingOpening, senderWithoutAddress, type MailItem } from '../../services/records';

const SENDER_CUT = 34;
const BRIEFING_CUT = 90;

export const listedSender = (item: MailItem) => firstChars(senderWithoutAddress(item.from), SENDER_CUT) || 'Unknown';

/** The briefing's first words without markdown marks, always followed by "…". */
export const briefingExcerpt = (text: string) => briefingOpening(text, BRIEFING_CUT);

export const triageRequest = (channel: string) =>
  `Triage my inbox ${channel}: summarize the unread mail, most urgent first, with a proposed action for each message.`;

export const draftReplyRequest = (item: MailItem) =>
  `Write a draft reply to the email from ${senderWithoutAddress(item.from)} with subject "${item.subject}" and present it to me for approval.`;

export const summaryRequest = (item: MailItem) =>
  `Briefly summarize the email from ${senderWithoutAddress(item.from)} with subject "${item.subject}" and tell me whether any action is needed.`;
