// The runs and goals the panel loads each time it opens; a list that fails to load is empty.
import type { Goal, RunRecord } from '../../services/records';

export interface WorkLists {
  runs: readonly RunRecord[];
  goals: readonly Goal[];
}

export interface WorkLoads {
  fetchRuns(signal: AbortSignal): Promise<readonly RunRecord[]>;
  fetchGoals(signal: AbortSignal): Promise<readonly Goal[]>;
}

export async function loadWorkLists(loads: WorkLoads, signal: AbortSignal): Promise<WorkLists> {
  const [runs, goals] = await Promise.all([
    loads.fetchRuns(signal).catch((): readonly RunRecord[] => []),
    loads.fetchGoals(signal).catch((): readonly Goal[] => []),
  ]);
  return { runs, goals };
}
