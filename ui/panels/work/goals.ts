// What the goals box says about the goals the Bridge keeps.
import { firstChars } from '../../foundation/text';
import type { Goal } from '../../services/panelRecords';

export const GOALS_SHOWN = 2;

export const goalIsActive = (goal: Goal) => goal.status === 'active';

export function goalsTitle(goals: readonly Goal[]): string {
  return goals.length === 0 ? '◎ GOALS' : `◎ GOALS · ${goals.filter(goalIsActive).length} ACTIVE`;
}

export function goalText(goal: Goal): string {
  return `◎ ${firstChars(goal.goal, 80)}`;
}

/** "● running" or "⏸ paused", with the turn counter when the Bridge counts turns. */
export function goalState(goal: Goal): string {
  const state = goalIsActive(goal) ? '● running' : '⏸ paused';
  return goal.turns_used === undefined ? state : `${state} · turn ${goal.turns_used}/${goal.max_turns ?? '—'}`;
}
