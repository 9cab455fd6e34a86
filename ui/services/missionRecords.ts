// Missions as the Bridge stores them, read into typed records where they enter (wire.ts says what a
// reader does with missing and wrong members). Members this version does not know are carried
// along, in the mission and in its plan, roles and log entries, because every save sends the
// whole record back.
import {
  asRecord,
  carrying,
  listOf,
  mapOf,
  maybe,
  maybeText,
  oneOf,
  record,
  text,
  withDefault,
  type Read,
  type Reader,
  type WireRecord,
} from './wire.ts';

export const MISSION_STATUSES = [
  'planning',
  'working',
  'reviewing',
  'delivering',
  'done',
  'failed',
  'interrupted',
] as const;
export type MissionStatus = (typeof MISSION_STATUSES)[number];

export const PHASES = ['plan', 'research', 'build', 'review', 'deliver', 'done'] as const;
export type Phase = (typeof PHASES)[number];

/** The roles with a record of their own; the orchestrator's work lives in `plan` and `summary`. */
export const TEAM_ROLES = ['researcher', 'strategist', 'builder', 'reviewer'] as const;
export type TeamRole = (typeof TEAM_ROLES)[number];

export const ROLE_STATUSES = ['idle', 'working', 'done', 'failed', 'skipped'] as const;
export type RoleStatus = (typeof ROLE_STATUSES)[number];

/** A text, or null where there is none. */
const textOrNull: Reader<string | null> = (value) => (typeof value === 'string' ? value : null);

const readPlan = carrying(record({
  title: text,
  summary: text,
  /** The kind of deliverable, not its text. */
  deliverable: text,
  /** Null: the role is not needed. */
  researcher: textOrNull,
  strategist: textOrNull,
  builder: text,
  reviewer: text,
}));
export type MissionPlan = Read<typeof readPlan>;

/** A role status this version does not know: kept as the Bridge wrote it, so a save sends it
 * back unchanged; views show it as "idle". */
export type OtherRoleStatus = string & { readonly otherRoleStatus: true };

const knownRoleStatus = oneOf(ROLE_STATUSES);

/** The status as views show it. */
export function shownRoleStatus(status: RoleStatus | OtherRoleStatus): RoleStatus {
  return knownRoleStatus(status) ?? 'idle';
}

const readRoleStatus: Reader<RoleStatus | OtherRoleStatus> = (value) =>
  knownRoleStatus(value) ?? (typeof value === 'string' ? (value as OtherRoleStatus) : 'idle');

const readRole = carrying(record({
  status: readRoleStatus,
  task: textOrNull,
  /** The trimmed answer once "done", the error message once "failed", else empty. */
  output: text,
  started: maybeText,
  ended: maybeText,
}));
/** Replaced whole on every change, never edited. */
export type RoleRecord = Omit<Read<typeof readRole>, 'started' | 'ended'> & {
  readonly started?: string;
  readonly ended?: string;
};

/** Members under other names than the four roles are carried along as the Bridge wrote them. */
export type RoleRecords = Partial<Record<TeamRole, RoleRecord>>;

function readRoles(value: unknown): RoleRecords {
  const roles = asRecord(value);
  const records: RoleRecords = { ...roles };
  for (const id of TEAM_ROLES) if (Object.hasOwn(roles, id)) records[id] = readRole(roles[id]);
  return records;
}

const readLogEntry = carrying(record({ t: text, who: text, text }));
export type LogEntry = Read<typeof readLogEntry>;

/** A status word this version does not know reads as "interrupted": nothing runs it, and loading
 * writes nothing back over it. */
const readMissionMembers = record({
  created: text,
  brief: text,
  business: text,
  title: text,
  status: withDefault(oneOf(MISSION_STATUSES), 'interrupted'),
  phase: oneOf(PHASES),
  plan: maybe(readPlan),
  roles: readRoles,
  log: listOf(maybe(readLogEntry)),
  deliverable: text,
  summary: text,
  error: textOrNull,
});

/** A mission. The runner works on its own copy and hands it to the store whole; records in the
 * store are never changed afterwards (role records and the plan are replaced, not edited). */
export interface Mission {
  readonly id: string;
  readonly created: string;
  brief: string;
  business: string;
  title: string;
  status: MissionStatus;
  /** Absent until the runner first sets it. */
  phase?: Phase;
  /** A mission that has a plan is never planned again. */
  plan?: MissionPlan;
  roles: RoleRecords;
  /** Oldest first, only ever appended to. */
  log: LogEntry[];
  deliverable: string;
  summary: string;
  error: string | null;
}

/** A mission record, or undefined when the value cannot be one: not an object, or no id to save
 * or delete it by. */
export function readMission(value: unknown): Mission | undefined {
  const wire = asRecord(value);
  const id = maybeText(wire.id);
  if (!id) return undefined;
  const members = readMissionMembers(wire);
  return { ...wire, ...members, id, log: [...members.log] };
}

/** The six prompt templates by key ("orchestrator-plan", "researcher", …); a key may be missing. */
export const readRoleTemplates = mapOf(maybeText);
export type RoleTemplates = Read<typeof readRoleTemplates>;

/** What a save sends: the whole record but the two members the Bridge assigns. */
export function saveBody(mission: Mission): WireRecord {
  const { id: _id, created: _created, ...body } = mission;
  return body;
}
