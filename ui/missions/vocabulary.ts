// The words of a mission: statuses and how they are shown, the roles and their step keys, the
// phase order, and the time stamp of log entries and role records.
import type { MissionStatus, TeamRole } from '../services/missionRecords.ts';

export {
  MISSION_STATUSES,
  PHASES,
  ROLE_STATUSES,
  TEAM_ROLES,
  shownRoleStatus,
  type LogEntry,
  type Mission,
  type MissionPlan,
  type MissionStatus,
  type Phase,
  type RoleRecord,
  type RoleRecords,
  type RoleStatus,
  type RoleTemplates,
  type TeamRole,
} from '../services/missionRecords.ts';

export const STATUS_WORDS: Readonly<Record<MissionStatus, string>> = {
  planning: 'PLANNING',
  working: 'WORKING',
  reviewing: 'REVIEWING',
  delivering: 'DELIVERING',
  done: 'DELIVERED ✓',
  failed: 'FAILED',
  interrupted: 'PAUSED',
};

/** No runner works on a mission in these until the user resumes, retries or revises it. */
export function isFinal(status: MissionStatus): boolean {
  return status === 'done' || status === 'failed' || status === 'interrupted';
}

/** The five operator roles. */
export type OperatorRole = 'orchestrator' | 'researcher' | 'strategist' | 'builder' | 'reviewer';

/** The orchestrator works twice, under "plan" and "deliver"; every other role under its own id. */
export type StepKey = 'plan' | TeamRole | 'deliver';

/** The key of a step's entries in the store's `live` and `tools`. */
export function stepEntryKey(missionId: string, step: StepKey): string {
  return `${missionId}:${step}`;
}

/**
 * Local wall-clock time as "YYYY-MM-DDTHH:MM:SS": the instant shifted by the zone offset and
 * written in ISO form, cut after the seconds. Views take the time of day from characters 12 to 19.
 */
export function timeStamp(now: Date): string {
  return new Date(now.getTime() - now.getTimezoneOffset() * 60_000).toISOString().slice(0, 19);
}
