// Records the Bridge replies with. Every member may be missing: views read them with fallbacks
// (a missing list is empty, a missing object has no members), so an older or partial Bridge never
// breaks a view. Wire names are kept as the Bridge writes them.

/** A local date-time "YYYY-MM-DDTHH:MM", optionally with seconds. */
export type LocalDateTime = string;

export interface TandeoFigures {
  today?: {
    current?: {
      stars?: number;
      stars_eur_estimate?: number;
      payment_requests_eur?: number;
      transactions?: number;
    };
    state_now?: {
      active_subscriptions?: number;
      active_agencies?: number;
      active_creator_accounts?: number;
    };
  };
  month?: { current?: { stars?: number; stars_eur_estimate?: number } };
  week?: { change_pct?: { stars?: number } };
}

export interface TrendPoint {
  eur?: number;
}

export interface MailItem {
  from?: string;
  subject?: string;
  date?: string;
}

export interface MailAccount {
  account?: string;
  unread?: number;
  items?: MailItem[];
}

export interface CalendarEvent {
  start?: LocalDateTime;
  summary?: string;
  location?: string;
  /** Present on an entry that reports a failure instead of an event. */
  error?: string;
}

export interface Alert {
  /** "bad" reads as "Attention", anything else as "Info". */
  tone?: string;
  text?: string;
}

export interface Briefing {
  text?: string;
  modified?: LocalDateTime;
}

export interface ConnectedSource {
  id?: string;
  name?: string;
  business?: string;
  /** "db", "google", or anything else for a website or API. */
  type?: string;
  /** "ok" when the source answers. */
  status?: string;
  detail?: string;
}

/** The dashboard record of GET "/state". */
export interface BridgeState {
  tandeo?: TandeoFigures;
  trend?: TrendPoint[];
  mail?: MailAccount[];
  calendar?: CalendarEvent[];
  alerts?: Alert[];
  briefing?: Briefing;
  /** Approvals waiting outside the interface; only their number is used. */
  approvals?: unknown[];
  sources?: ConnectedSource[];
}

/** Today's revenue in euros, each missing figure counting as nothing. */
export function revenueToday(state: BridgeState): number {
  const current = state.tandeo?.today?.current;
  return (current?.stars_eur_estimate ?? 0) + (current?.payment_requests_eur ?? 0);
}

/** The shared application profile. Members this version does not know are kept, because the whole
 * record is written back. */
export interface AppConfig {
  userName?: string;
  assistantName?: string;
  onboarded?: boolean;
  mode?: 'personal' | 'business' | string;
  company?: string;
  /** Specialist id to whether it counts in the team figure. */
  specialists?: Record<string, boolean>;
  [member: string]: unknown;
}

export interface Automation {
  id?: string;
  name?: string;
  schedule?: string;
  enabled?: boolean;
  last_run?: LocalDateTime;
  /** "ok" after a successful run. */
  last_status?: string;
  next_run?: LocalDateTime;
}

export type AutomationAction = 'run' | 'pause' | 'resume';

export interface RunRecord {
  name?: string;
  status?: string;
  start?: LocalDateTime;
  /** Whole seconds. */
  dur?: number;
  error?: string;
}

export interface Goal {
  goal?: string;
  /** "active"; anything else counts as paused. */
  status?: string;
  turns_used?: number;
  max_turns?: number;
}

export type GoalAction = 'pause' | 'resume' | 'clear';

export interface CatalogEntry {
  name?: string;
  description?: string;
  installed?: boolean;
  /** "oauth" when the integration signs in through a browser. */
  auth?: string;
  /** Key names the user must supply before installing. */
  needs?: string[];
}

export interface MemoryEntry {
  key?: string;
  text?: string;
}

export interface DocumentEntry {
  name?: string;
  kind?: string;
  /** Bytes. */
  size?: number;
}

export interface CustomSpecialist {
  id?: string;
  name?: string;
  desc?: string;
  palette?: string[];
}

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

/** What adding or testing a source answers; both members may be absent. */
export interface SourceReply {
  id?: string;
  detail?: string;
}
