// What the work panel's buttons do: each action's request, and the line it leaves in the panels'
// status line. Failures show the request's own message, without a prefix.
import { runAutomationNow, switchAutomation, type AutomationCall } from '../../conversation/automations';
import type { ConfirmOptions, PromptOptions } from '../../foundation/dialogs';
import { errorText } from '../../foundation/errorText';
import type { Automation } from '../../services/records';
import type { GoalAction } from '../../services/panelRecords';

/** The Bridge requests of the panel, bound to the settings. */
export interface WorkService {
  goalAction(action: GoalAction): Promise<void>;
  /** Answers the Bridge's note about the new goal, empty when it gave none. */
  startGoal(text: string): Promise<string>;
  automationAction: AutomationCall;
}

export interface WorkActionDeps {
  service: WorkService;
  confirm(title: string, options?: ConfirmOptions): Promise<boolean>;
  prompt(title: string, options?: PromptOptions): Promise<string | null>;
  report(text: string): void;
  refreshState(fresh: boolean): Promise<void>;
  automations(): readonly Automation[];
  assistantName(): string;
}

export type WorkActions = ReturnType<typeof createWorkActions>;

export function createWorkActions(deps: WorkActionDeps) {
  const { service, report } = deps;

  /** The goal actions act on the Bridge's current goal; the change lands within about a minute. */
  async function goal(action: GoalAction, done: string): Promise<void> {
    try {
      await service.goalAction(action);
      report(done);
    } catch (error) {
      report(errorText(error));
    }
  }

  /**
   * Sends one request per automation, one after the other; single failures do not stop the rest.
   * Reports how many took it: "⏸ 3 automations paused", or "⏸ 2 of 3 automations paused".
   */
  async function each(automations: readonly Automation[], action: 'pause' | 'resume'): Promise<void> {
    let done = 0;
    for (const automation of automations) {
      await service.automationAction(automation.id, action).then(
        () => done++,
        () => {},
      );
    }
    const count = done === automations.length ? `${done}` : `${done} of ${automations.length}`;
    report(action === 'pause' ? `⏸ ${count} automations paused` : `▶ ${count} automations resumed`);
  }

  return {
    pauseGoal: () => goal('pause', '⏸ goal paused (±1 min)'),
    resumeGoal: () => goal('resume', '▶ goal resumed (±1 min)'),
    async finishGoal(): Promise<void> {
      if (await deps.confirm('Finish and remove this goal?', { ok: 'Finish' })) await goal('clear', 'goal completed (±1 min)');
    },
    async setGoal(): Promise<void> {
      const text = await deps.prompt('Set a goal', {
        body: `${deps.assistantName()} keeps working on it, turn after turn, until it is done.`,
        placeholder: 'e.g. clean up the test data in Tandeo',
        ok: 'Start',
      });
      if (text === null) return;
      try {
        report(`◎ ${(await service.startGoal(text)) || 'goal started'}`);
      } catch (error) {
        report(errorText(error));
      }
    },
    async runNow(automation: Automation): Promise<void> {
      report(await runAutomationNow(automation, service.automationAction));
    },
    async flipSwitch(automation: Automation): Promise<void> {
      report(await switchAutomation(automation, service.automationAction, deps.refreshState));
    },
    /** Pauses every enabled automation after asking, or resumes them all when none is enabled. */
    async pauseOrResumeAll(): Promise<void> {
      const automations = deps.automations();
      const enabled = automations.filter((automation) => automation.enabled);
      if (enabled.length > 0) {
        const ok = await deps.confirm(`Pause all ${enabled.length} automations?`, { ok: 'Pause all' });
        if (!ok) return;
        await each(enabled, 'pause');
      } else {
        await each(automations, 'resume');
      }
      await deps.refreshState(true);
    },
  };
}
