// The lists inside specialist windows as plain rows: a marker, a bold lead and the rest of the
// line. Texts from the Bridge are cut here, so a long subject or detail never breaks a window.
import { firstChars } from '../../foundation/text';
import { clockOf } from '../../foundation/time';
import { formatMoney } from '../../services/format';
import {
  briefingOpening,
  senderWithoutAddress,
  type Automation,
  type BridgeState,
  type ConnectedSource,
  type MailAccount,
} from '../../services/records';
import type { Specialist } from '../catalog';
import { calendarEvents } from './tiles';

export interface Row {
  /** A clock time or a symbol. */
  readonly marker: string;
  readonly lead: string;
  /** Follows the lead, starting with its own separator. */
  readonly text: string;
}

const row = (marker: string, lead: string, text: string): Row => ({ marker, lead, text });

/** The name part of a mail sender: "Mara Visser <mara@…>" reads "Mara Visser". */
export function senderName(from: string): string {
  return firstChars(senderWithoutAddress(from), 24);
}

/** The briefing and the first alerts; empty when there is neither. */
export function activityRows(state: BridgeState): Row[] {
  const rows: Row[] = [];
  const { briefing } = state;
  if (briefing) {
    rows.push(row(clockOf(briefing.modified), 'Briefing', ` — ${briefingOpening(briefing.text, 70)}`));
  }
  for (const alert of state.alerts.slice(0, 4)) {
    rows.push(row('●', alert.tone === 'bad' ? 'Attention' : 'Info', ` — ${alert.text}`));
  }
  return rows;
}

export interface MailSection {
  readonly heading: string;
  readonly rows: Row[];
}

export function mailSections(accounts: readonly MailAccount[]): MailSection[] {
  return accounts.map((account) => ({
    heading: `${account.account} · ${account.unread} unread`,
    rows: account.items
      .slice(0, 4)
      .map((item) => row('✉', senderName(item.from), ` — ${firstChars(item.subject, 48)}`)),
  }));
}

export function calendarRows(state: BridgeState): Row[] {
  return calendarEvents(state)
    .slice(0, 5)
    .map((event) => row(clockOf(event.start) || '·', event.summary, event.location ? ` — ${event.location}` : ''));
}

const sourceRow = (source: ConnectedSource) =>
  row(
    source.status === 'ok' ? '●' : '○',
    source.name,
    ` — ${source.type === 'db' ? 'read-only' : 'after approval'} · ${firstChars(source.detail, 40)}`,
  );

/** The connected sources, then the two safeguards that always hold. */
export function systemRows(state: BridgeState): Row[] {
  return [
    ...state.sources.map(sourceRow),
    row('●', 'SQL guard', ' — only SELECT allowed, writes are blocked'),
    row('●', 'Telegram', ' — approvals & briefing on your phone'),
  ];
}

/** One row per specialist that works, marked while it is at work. */
export function teamRows(team: readonly Specialist[], active: ReadonlySet<string>): Row[] {
  return team
    .filter((specialist) => !specialist.dim)
    .map((specialist) => {
      const working = active.has(specialist.id);
      return row(working ? '●' : '○', specialist.name, working ? ' — working now' : ' — ready');
    });
}

/** Whether the second business has a source yet. */
export function plumoraConnected(state: BridgeState): boolean {
  return state.sources.some((source) =>
    [source.id, source.business].some((text) => text.toLowerCase().includes('plumora')),
  );
}

/** The small print under an automation's name. */
export function automationDetail(automation: Automation, formatTime: (text: string) => string): string {
  const last = automation.last_run ? ` · last ${formatTime(automation.last_run)}` : '';
  return `${automation.schedule}${last}${automation.last_status === 'ok' ? ' ✓' : ''}`;
}

/** The two revenue sources of today and the month's total. */
export function revenueRows(state: BridgeState): { today: Row[]; month: Row[] } {
  const today = state.tandeo.today.current;
  const month = state.tandeo.month.current;
  return {
    today: [
      row('★', 'Telegram Stars', ` — ${today.stars ?? 0} stars · ${formatMoney(today.stars_eur_estimate)}`),
      row('€', 'Payment requests', ` — ${formatMoney(today.payment_requests_eur)}`),
    ],
    month: [row('Σ', 'Total', ` — ${formatMoney(month.stars_eur_estimate)} · ${month.stars ?? 0} stars`)],
  };
}
