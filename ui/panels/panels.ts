// What the main screen keeps for the panels of this folder for as long as it lives.
import type { Conversation } from '../conversation/controller';
import { settingsStorage } from '../foundation/keyring';
import { createFirstRun, type FirstRun, type SheetsView } from './firstRun';
import { createSettingsEditor, type SettingsEditor } from './settingsEditor';
import { createSettingsPanelState, type SettingsPanelState } from './settingsPanelState';
import { createStatusLine, type StatusLine } from './statusLine';

export interface Panels {
  statusLine: StatusLine;
  settingsPanel: SettingsPanelState;
  /** Made before the conversation, whose connection check opens onboarding through it. */
  firstRun: FirstRun;
}

export function createPanels(view: SheetsView): Panels {
  return { statusLine: createStatusLine(), settingsPanel: createSettingsPanelState(), firstRun: createFirstRun(view) };
}

export function settingsEditorFor(conversation: Conversation): SettingsEditor {
  return createSettingsEditor({
    current: () => conversation.snapshot().settings,
    replace: conversation.replaceSettings,
    save: (record) => settingsStorage.save(record),
  });
}
