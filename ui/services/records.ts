// The records the Bridge replies with, each made by its reader where the reply enters (wire.ts
// says what a reader does with missing and wrong members). Wire names are kept as the Bridge
// writes them. Texts read as empty when missing; figures stay undefined, since a missing figure
// shows as "—" where a zero would show as €0.00.
//
// To read a new reply: describe its record here with `record({...})`, export the reader as
// `readX` and its type as `type X = Read<typeof readX>`, and hand the reader to the operation in
// bridge.ts (for a list `listOf(maybe(readX))`, or `listOf(keyed('id', readX))` when its entries are
// addressed by a key), which then yields typed records only.
// Records that only the panels read are in panelRecords.ts, which comes with them.
import { firstChars } from '../foundation/text';
import {
  asRecord,
  count,
  flag,
  keyed,
  listOf,
  mapOf,
  maybe,
  maybeFlag,
  maybeText,
  number,
  oneOf,
  record,
  text,
  withDefault,
  type Read,
  type Reader,
  type WireRecord,
} from './wire.ts';

/** A local date-time "YYYY-MM-DDTHH:MM", optionally with seconds; empty when missing. */
const dateTime = text;

// Dashboard state (GET "/state")

const readTandeo = record({
  today: record({
    current: record({ stars: count, stars_eur_estimate: number, payment_requests_eur: number, transactions: count }),
    state_now: record({ active_subscriptions: count, active_agencies: count, active_creator_accounts: count }),
  }),
  month: record({ current: record({ stars: count, stars_eur_estimate: number }) }),
  /** Percent. */
  week: record({ change_pct: record({ stars: number }) }),
});
export type TandeoFigures = Read<typeof readTandeo>;

/** Revenue of one day in euros. */
export const readTrendPoint = record({ eur: number });
export type TrendPoint = Read<typeof readTrendPoint>;

export const readMailItem = record({
  /** A sender, possibly with an address in angle brackets. */
  from: text,
  subject: text,
  date: text,
});
export type MailItem = Read<typeof readMailItem>;

export const readMailAccount = record({
  /** An e-mail address. */
  account: text,
  unread: withDefault(count, 0),
  items: listOf(maybe(readMailItem)),
});
export type MailAccount = Read<typeof readMailAccount>;

export const readCalendarEvent = record({
  start: dateTime,
  summary: text,
  location: text,
  /** Present on an entry that reports a failure instead of an event. */
  error: maybeText,
});
export type CalendarEvent = Read<typeof readCalendarEvent>;

export const readAlert = record({
  /** "bad" reads as "Attention", anything else as "Info". */
  tone: text,
  text: text,
});
export type Alert = Read<typeof readAlert>;

export const readBriefing = record({
  /** With markdown marks. */
  text: text,
  modified: dateTime,
});
export type Briefing = Read<typeof readBriefing>;

/** The briefing as views show it: its markdown marks (number signs, asterisks, backticks) dropped. */
export function briefingPlainText(text: string): string {
  return text.replace(/[#*`]/g, '');
}

/** The briefing's first `count` characters as views show it, always followed by "…". */
export const briefingOpening = (text: string, count: number) => `${firstChars(briefingPlainText(text), count)}…`;

export const readConnectedSource = record({
  id: text,
  name: text,
  business: text,
  /** "db", "google", or anything else for a website or API. */
  type: text,
  /** "ok" when the source answers. */
  status: text,
  detail: text,
});
export type ConnectedSource = Read<typeof readConnectedSource>;

/** The dashboard record of GET "/state". */
export const readBridgeState = record({
  tandeo: readTandeo,
  /** One entry a day, the most recent last; a null day keeps its place as a day without a figure. */
  trend: listOf(readTrendPoint),
  mail: listOf(maybe(readMailAccount)),
  calendar: listOf(maybe(readCalendarEvent)),
  alerts: listOf(maybe(readAlert)),
  /** Missing when there is none today. */
  briefing: maybe(readBriefing),
  /** Approvals waiting outside the interface; only their number is used. */
  approvals: listOf(maybe(asRecord)),
  sources: listOf(keyed('id', readConnectedSource)),
});
export type BridgeState = Read<typeof readBridgeState>;

/** Unread mail over every account. */
export const unreadMail = (state: BridgeState | null) =>
  (state?.mail ?? []).reduce((sum, account) => sum + account.unread, 0);

/** The part of a mail account's address before the at sign. */
export const accountName = (account: string) => account.split('@')[0];

/** A mail sender without the address in angle brackets: "Mara Visser <mara@…>" reads "Mara Visser". */
export function senderWithoutAddress(from: string): string {
  const open = from.indexOf('<');
  const close = from.lastIndexOf('>');
  return (open >= 0 && close > open ? from.slice(0, open) + from.slice(close + 1) : from).trim();
}

/** Today's revenue in euros, each missing figure counting as nothing. */
export function revenueToday(state: BridgeState): number {
  const { current } = state.tandeo.today;
  return (current.stars_eur_estimate ?? 0) + (current.payment_requests_eur ?? 0);
}

// Application profile (GET and PUT "/appconfig")

// The profile is written back whole: what goes back is every member as the Bridge sent it, whatever
// its type or value, with only the members changed here replaced. The typed members are what the
// views read; a known member of the wrong type reads as missing there but still goes back as it came.
const readProfile = record({
  userName: maybeText,
  assistantName: maybeText,
  /** False or missing opens onboarding. */
  onboarded: maybeFlag,
  mode: oneOf(['personal', 'business']),
  company: maybeText,
  /** Specialist id to whether it counts in the team figure. */
  specialists: maybe(mapOf(maybeFlag)),
});

export type ProfileMembers = Read<typeof readProfile>;

/** The shared application profile. */
export type AppConfig = ProfileMembers & {
  /** What a write sends: the Bridge's profile as it came, with the changes made here. */
  readonly wire: WireRecord;
};

export const readAppConfig: Reader<AppConfig> = (value) => ({ ...readProfile(value), wire: { ...asRecord(value) } });

/** The held profile with some members changed, every other one left as it came; without one, a
 * profile of just those members. */
export function changedProfile(profile: AppConfig | null, changes: Partial<ProfileMembers>): AppConfig {
  return readAppConfig({ ...profile?.wire, ...changes });
}

// Panels' lists

export const readAutomation = record({
  id: text,
  name: text,
  /** Shown verbatim. */
  schedule: text,
  enabled: flag,
  last_run: dateTime,
  /** "ok" after a successful run. */
  last_status: text,
  next_run: dateTime,
});
export type Automation = Read<typeof readAutomation>;

export type AutomationAction = 'run' | 'pause' | 'resume';

export const readCustomSpecialist = record({
  id: text,
  name: text,
  desc: text,
  /** Colours; the orb uses the first two. */
  palette: listOf(maybeText),
});
export type CustomSpecialist = Read<typeof readCustomSpecialist>;
