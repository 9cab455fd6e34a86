// The records of the Bridge that only the panels read (work, sources, knowledge), kept apart so
// that they come with the panels' requests rather than with the start (records.ts says how a
// record is read).
import { count, flag, listOf, maybeText, record, text, type Read } from './wire.ts';

/** A local date-time "YYYY-MM-DDTHH:MM", optionally with seconds; empty when missing. */
const dateTime = text;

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
