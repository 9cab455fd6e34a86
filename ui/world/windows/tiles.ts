// The figure tiles at the top of each specialist's windows, from the dashboard state and the
// conversation. Missing figures fall back to "—" or 0 as each tile states.
import { formatChange, formatMoney } from '../../services/format';
import { clockOf } from '../../foundation/time';
import {
  accountName,
  readBridgeState,
  revenueToday,
  unreadMail,
  type Automation,
  type BridgeState,
} from '../../services/records';

export interface Tile {
  readonly label: string;
  readonly value: string;
  /** Shown small after the value. */
  readonly emphasis?: string;
  readonly detail: string;
}

/** Before the first state arrives the windows show what an empty one gives. */
export const NO_STATE: BridgeState = readBridgeState(null);

export interface TileInputs {
  readonly state: BridgeState;
  readonly automations: readonly Automation[];
  /** Pending approval plus the Bridge's approvals. */
  readonly awaiting: number;
  /** Specialists at work right now. */
  readonly working: number;
  /** Enabled specialists that are not dim. */
  readonly teamSize: number;
  readonly formatTime: (text: string) => string;
}

const MISSING = '—';

const tile = (label: string, value: string | number, detail = '', emphasis?: string): Tile => ({
  label,
  value: String(value),
  detail,
  ...(emphasis && { emphasis }),
});

/** The automation that delivers the morning briefing: the first whose name says so. */
export function briefingAutomation(automations: readonly Automation[]): Automation | undefined {
  return automations.find((automation) => automation.name.toLowerCase().includes('briefing'));
}

/** "HH:MM" of a local date-time text ("YYYY-MM-DDTHH:MM…"); empty when there is none. */

/** Calendar entries that are events: no error, a summary. */
export const calendarEvents = (state: BridgeState) =>
  state.calendar.filter((entry) => entry.error === undefined && entry.summary);

export function figureTiles(id: string, inputs: TileInputs): Tile[] {
  const { state, automations } = inputs;
  const { tandeo } = state;
  const today = tandeo.today.current;
  const now = tandeo.today.state_now;
  const month = tandeo.month.current;
  const alerts = state.alerts.length;

  switch (id) {
    case 'financien':
      return [
        tile(
          'Revenue today',
          formatMoney(revenueToday(state)),
          `${today.stars ?? 0} stars`,
          formatChange(tandeo.week.change_pct.stars),
        ),
        tile('This month', formatMoney(month.stars_eur_estimate), `${month.stars ?? 0} stars`),
        tile('Transactions', today.transactions ?? 0, 'today'),
        tile('Subscriptions', now.active_subscriptions ?? MISSING, 'active'),
      ];
    case 'ops-tandeo':
      return [
        tile('Agencies', now.active_agencies ?? MISSING, 'active'),
        tile('Creators', now.active_creator_accounts ?? MISSING, 'accounts'),
        tile('Stars today', today.stars ?? 0),
        tile('Alerts', alerts, 'today'),
      ];
    case 'communicatie': {
      const accounts = state.mail;
      return [
        tile('Unread', unreadMail(state), accounts.length === 1 ? '1 account' : `${accounts.length} accounts`),
        tile('Calendar', calendarEvents(state).length, 'appointments'),
        ...accounts.slice(0, 2).map((account) => tile(accountName(account.account), account.unread, 'unread')),
      ];
    }
    case 'chief-of-staff':
      return [
        tile('Awaiting you', inputs.awaiting),
        tile('Automations', automations.filter((automation) => automation.enabled).length, 'active'),
        tile('Alerts', alerts),
        tile('Team', `${inputs.working}/${inputs.teamSize}`, 'working now'),
      ];
    case 'ochtendbriefing': {
      const briefing = briefingAutomation(automations);
      return [
        tile(
          'Latest',
          (state.briefing && clockOf(state.briefing.modified)) || MISSING,
          '',
          briefing?.last_status === 'ok' ? '✓' : undefined,
        ),
        tile('Next', briefing?.next_run ? inputs.formatTime(briefing.next_run) : MISSING),
        tile('Channels', '2', 'Telegram + app'),
        tile('Status', briefing?.enabled ? 'ON' : 'OFF'),
      ];
    }
    default:
      return [];
  }
}
