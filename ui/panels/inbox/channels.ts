// The inbox's channels: one per mail account, then Telegram and WhatsApp. Apart from the inbox's
// texts, since the main screen picks the channel the inbox opens on.
import type { BridgeState, MailAccount } from '../../services/records';

export const TELEGRAM = 'telegram';
export const WHATSAPP = 'whatsapp';

export const mailAccounts = (state: BridgeState | null): readonly MailAccount[] => state?.mail ?? [];

/** The channel the inbox opens on: the first mail account, else Telegram. */
export function openingChannel(state: BridgeState | null): string {
  return mailAccounts(state)[0]?.account || TELEGRAM;
}
