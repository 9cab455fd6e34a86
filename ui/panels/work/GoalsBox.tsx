import type { Goal } from '../../services/panelRecords';
import { goalIsActive, goalState, goalsTitle, goalText, GOALS_SHOWN } from './goals';
import type { WorkActions } from './actions';

interface GoalsBoxProps {
  goals: readonly Goal[];
  assistantName: string;
  actions: WorkActions;
}

export function GoalsBox({ goals, assistantName, actions }: GoalsBoxProps) {
  return (
    <section class="work-box goals-box work-solid" aria-label="Goals">
      <h3>{goalsTitle(goals)}</h3>
      {goals.slice(0, GOALS_SHOWN).map((goal, i) => (
        <div key={i} class="goal">
          <p class="goal-text">{goalText(goal)}</p>
          <div class="goal-row">
            <p class="goal-state">{goalState(goal)}</p>
            <div class="goal-buttons">
              {goalIsActive(goal) ? (
                <button type="button" onClick={() => void actions.pauseGoal()}>
                  PAUSE
                </button>
              ) : (
                <button type="button" onClick={() => void actions.resumeGoal()}>
                  RESUME
                </button>
              )}
              <button type="button" onClick={() => void actions.finishGoal()}>
                FINISH
              </button>
            </div>
          </div>
        </div>
      ))}
      {goals.length === 0 && (
        <p class="goals-empty">Hand {assistantName} a goal and it keeps working turn after turn until it's done.</p>
      )}
      <button type="button" class="work-primary" onClick={() => void actions.setGoal()}>
        SET A GOAL
      </button>
    </section>
  );
}
