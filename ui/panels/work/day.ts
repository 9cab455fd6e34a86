// The day at a glance, derived from the loaded runs and the main screen's automations.
import { localDate } from '../../foundation/time';
import type { Automation } from '../../services/records';
import type { RunRecord } from '../../services/panelRecords';

export interface WorkDay {
  /** "YYYY-MM-DD", the date the runs' local date-times begin with today. */
  today: string;
  /** Today's runs, oldest first. */
  todaysRuns: readonly RunRecord[];
  completedToday: number;
  successRate: number;
  /** The next scheduled automations, soonest first, at most 2. */
  upcoming: readonly Automation[];
  enabledCount: number;
}

const UPCOMING_SHOWN = 2;

const byText = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

/** Completed runs among those that completed or failed, in whole percent rounded half up; 100 with none. */
export function successRate(runs: readonly RunRecord[]): number {
  const completed = runs.filter((run) => run.status === 'completed').length;
  const ended = completed + runs.filter((run) => run.status === 'failed').length;
  return ended === 0 ? 100 : Math.round((completed * 100) / ended);
}

export function upcomingAutomations(automations: readonly Automation[]): readonly Automation[] {
  return automations
    .filter((automation) => automation.enabled && automation.next_run !== '')
    .sort((a, b) => byText(a.next_run, b.next_run))
    .slice(0, UPCOMING_SHOWN);
}

export function workDay(runs: readonly RunRecord[], automations: readonly Automation[], now: Date): WorkDay {
  const today = localDate(now);
  const todaysRuns = runs.filter((run) => run.start.startsWith(today)).sort((a, b) => byText(a.start, b.start));
  return {
    today,
    todaysRuns,
    completedToday: todaysRuns.filter((run) => run.status === 'completed').length,
    successRate: successRate(runs),
    upcoming: upcomingAutomations(automations),
    enabledCount: automations.filter((automation) => automation.enabled).length,
  };
}
