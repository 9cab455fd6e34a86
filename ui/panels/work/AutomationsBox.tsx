import { firstChars } from '../../foundation/text';
import type { Automation } from '../../services/records';
import { Switch } from '../Switch';
import type { WorkActions } from './actions';

interface AutomationsBoxProps {
  automations: readonly Automation[];
  enabledCount: number;
  /** The platform's resolved time zone, such as "Europe/Amsterdam". */
  timeZone: string;
  actions: WorkActions;
  onNewAutomation(): void;
}

export function AutomationsBox({ automations, enabledCount, timeZone, actions, onNewAutomation }: AutomationsBoxProps) {
  return (
    <section class="work-box automations-box work-solid" aria-label="Automations">
      <h3>
        <span>⚡ AUTOMATIONS · {enabledCount}</span>
        <small>TZ {timeZone.toUpperCase()}</small>
      </h3>
      {automations.map((automation) => {
        const { name, enabled } = automation;
        return (
          <div key={automation.id} class="automation-row">
            <i class={`automation-dot${enabled ? ' on' : ''}`} />
            <div class="automation-name">
              <b>{name}</b>
              <small>{firstChars(automation.schedule, 22)}</small>
            </div>
            <button
              type="button"
              class="automation-run"
              title="Run now"
              aria-label={`Run ${name} now`}
              onClick={() => void actions.runNow(automation)}
            >
              ▶
            </button>
            <Switch on={enabled} label={name} onToggle={() => void actions.flipSwitch(automation)} />
          </div>
        );
      })}
      <button type="button" class="automation-new" onClick={onNewAutomation}>
        ＋ NEW AUTOMATION IN PLAIN LANGUAGE
      </button>
    </section>
  );
}
