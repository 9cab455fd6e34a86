// The records the Bridge replies with, each made by its reader where the reply enters (wire.ts
// says what a reader does with missing and wrong members). Wire names are kept as the Bridge
// writes them. Texts read as empty when missing; figures stay undefined, since a missing figure
// shows as "—" where a zero would show as €0.00.
//
// To read a new reply: describe its record here with `record({...})`, export the reader as
// `readX` and its type as `type X = Read<typeof readX>`, and hand the reader to the operation in
// bridge.ts (for a list `listOf(maybe(readX))`, or `listOf(keyed('id', readX))` when its entries are
// addressed by a key), which then yields typed records only.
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

export const readRunRecord = record({
  name: text,
  /** "completed", "failed" or another state. */
  status: text,
  start: dateTime,
  /** Whole seconds. */
  dur: count,
  /** For failed runs. */
  error: text,
});
export type RunRecord = Read<typeof readRunRecord>;

export const readGoal = record({
  goal: text,
  /** "active"; anything else counts as paused. */
  status: text,
  turns_used: count,
  max_turns: count,
});
export type Goal = Read<typeof readGoal>;

export type GoalAction = 'pause' | 'resume' | 'clear';

export const readCatalogEntry = record({
  /** Also the key in the paths. */
  name: text,
  description: text,
  installed: flag,
  /** "oauth" when the integration signs in through a browser. */
  auth: text,
  /** Key names the user must supply before installing. */
  needs: listOf(maybeText),
});
export type CatalogEntry = Read<typeof readCatalogEntry>;

export const readMemoryEntry = record({ key: text, text: text });
export type MemoryEntry = Read<typeof readMemoryEntry>;

export const readDocumentEntry = record({
  /** Also the key in the paths. */
  name: text,
  /** A short type label. */
  kind: text,
  /** Bytes. */
  size: count,
});
export type DocumentEntry = Read<typeof readDocumentEntry>;

export const readCustomSpecialist = record({
  id: text,
  name: text,
  desc: text,
  /** Colours; the orb uses the first two. */
  palette: listOf(maybeText),
});
export type CustomSpecialist = Read<typeof readCustomSpecialist>;

// Sources

/** Sent whole every time; members the type does not use go as empty texts. */
export interface SourceForm {
  type: 'db' | 'api' | 'google';
  id: string;
  name: string;
  business: string;
  /** A one-time database administrator URL ("db"). */
  admin_url: string;
  base_url: string;
  header_name: string;
  header_value: string;
  /** A Google account alias ("google"). */
  account: string;
}

/** The members only one type uses; the others are common to all. */
const TYPE_MEMBERS = {
  db: ['admin_url'],
  api: ['base_url', 'header_name', 'header_value'],
  google: ['account'],
} as const satisfies Record<SourceForm['type'], readonly (keyof SourceForm)[]>;

/** The form as POST "/sources" takes it: all nine members, those of the other types (typed before
 * the type was switched) as empty texts, so that they never reach the Bridge; `business` empty. */
export function sourceRequest(form: SourceForm): SourceForm {
  const request = { ...form, business: '' };
  for (const [type, members] of Object.entries(TYPE_MEMBERS)) {
    if (type !== form.type) for (const member of members) request[member] = '';
  }
  return request;
}

/** What adding or testing a source answers; both may be empty. */
export const readSourceReply = record({ id: text, detail: text });
export type SourceReply = Read<typeof readSourceReply>;
