// What the main screen keeps for the panels of this folder for as long as it lives.
import { createFirstRun, type FirstRun, type SheetsView } from './firstRun';
import { onDemandPart, type OnDemandPart } from '../foundation/onDemand';
import type { SettingsPanelState } from './settingsPanelState';
import { createStatusLine, type StatusLine } from './statusLine';

export interface Panels {
  statusLine: StatusLine;
  /** Comes with the settings page's code; kept while the page is closed. */
  settingsPanel: OnDemandPart<SettingsPanelState>;
  /** Made before the conversation, whose connection check opens onboarding through it. */
  firstRun: FirstRun;
}

export function createPanels(view: SheetsView): Panels {
  const settingsPanel = onDemandPart(async () => (await import('./settingsPanelState')).createSettingsPanelState());
  return { statusLine: createStatusLine(), settingsPanel, firstRun: createFirstRun(view) };
}
