// What every view that lists automations says about one and does with it: the team overlay's
// cards, the specialist windows' rows and the work panel. Each view shows the answered line where
// it reports (the main screen's notice or the panels' status line).
import { errorText } from '../foundation/errorText';
import { firstChars } from '../foundation/text';
import type { Automation } from './types';
import type { AutomationAction } from '../services/records';

/** One request to the Bridge's automation endpoint. */
export type AutomationCall = (id: string, action: AutomationAction) => Promise<void>;

/** "automation · " and the first 18 characters of the schedule. */
export function automationRole(automation: Automation): string {
  return `automation · ${firstChars(automation.schedule, 18)}`;
}

/** Runs it now; answers the line to show: "▶ {name} started", or the failure's message. */
export async function runAutomationNow(automation: Automation, call: AutomationCall): Promise<string> {
  try {
    await call(automation.id, 'run');
    return `▶ ${automation.name} started`;
  } catch (error) {
    return errorText(error);
  }
}

/** The switch: pauses an enabled automation, resumes a paused one. */
export function switchActionFor(automation: Automation): AutomationAction {
  return automation.enabled ? 'pause' : 'resume';
}

/**
 * Flips the switch, then refreshes the state with a fresh gathering so the switch shows what the
 * Bridge now holds. Answers the line to show: "⏸ {name} paused", "▶ {name} resumed", or the
 * failure's message.
 */
export async function switchAutomation(
  automation: Automation,
  call: AutomationCall,
  refreshState: (fresh: boolean) => Promise<void>,
): Promise<string> {
  const action = switchActionFor(automation);
  try {
    await call(automation.id, action);
  } catch (error) {
    return errorText(error);
  }
  void refreshState(true);
  return action === 'pause' ? `⏸ ${automation.name} paused` : `▶ ${automation.name} resumed`;
}
