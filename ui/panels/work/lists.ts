// The runs and goals the panel loads each time it opens; a list that fails to load is empty, and
// what failed is said.
import { errorText } from '../../foundation/errorText';
import type { Goal, RunRecord } from '../../services/panelRecords';

export interface WorkLists {
  runs: readonly RunRecord[];
  goals: readonly Goal[];
  /** One line naming each list that failed and why; empty when both came. */
  failure: string;
}

export interface WorkLoads {
  fetchRuns(signal: AbortSignal): Promise<readonly RunRecord[]>;
  fetchGoals(signal: AbortSignal): Promise<readonly Goal[]>;
}

export async function loadWorkLists(loads: WorkLoads, signal: AbortSignal): Promise<WorkLists> {
  const [runs, goals] = await Promise.allSettled([loads.fetchRuns(signal), loads.fetchGoals(signal)]);
  const failures = [
    runs.status === 'rejected' ? `runs: ${errorText(runs.reason)}` : '',
    goals.status === 'rejected' ? `goals: ${errorText(goals.reason)}` : '',
  ].filter(Boolean);
  return {
    runs: runs.status === 'fulfilled' ? runs.value : [],
    goals: goals.status === 'fulfilled' ? goals.value : [],
    failure: failures.length > 0 ? `⚠ Could not load ${failures.join(' · ')}` : '',
  };
}
