import { useMemo } from 'preact/hooks';
import { useSyncExternalStore } from '../foundation/viewHooks';
import type { Conversation } from '../conversation/controller';
import { settingsStorage } from '../foundation/keyring';
import { saveAppConfig } from '../services/bridgePanels';
import type { SheetsState } from './firstRun';
import type { OnboardingFinishDeps } from './onboardingSteps';
import { FirstRunSheets } from './FirstRunSheets';
import type { Panels } from './panels';
import { settingsEditorFor } from './settingsEditor';

interface FirstRunLayerProps {
  conversation: Conversation;
  /** Whether the connection sheet and which onboarding step show; the main screen's view state. */
  sheets: SheetsState;
  panels: Panels;
  openSources(): void;
}

/** The connection sheet and onboarding over the main screen's conversation and view state. */
export function FirstRunLayer({ conversation, sheets, panels, openSources }: FirstRunLayerProps) {
  const state = useSyncExternalStore(conversation.subscribe, conversation.snapshot);
  const editor = useMemo(() => settingsEditorFor(conversation), [conversation]);
  const finishDeps = useMemo<OnboardingFinishDeps>(
    () => ({
      settings: () => conversation.snapshot().settings,
      saveSettings: (record) => settingsStorage.save(record),
      appConfig: () => conversation.snapshot().appConfig,
      holdAppConfig: conversation.setAppConfig,
      putAppConfig: (profile, signal) => saveAppConfig(conversation.snapshot().settings, profile, signal),
      reportFailure: conversation.setNotice,
    }),
    [conversation],
  );
  return (
    <FirstRunSheets
      firstRun={panels.firstRun}
      connectionSheetOpen={sheets.connectionSheetOpen}
      onboardingStep={sheets.onboardingStep}
      settings={state.settings}
      connection={state.connection}
      notice={state.notice}
      appConfig={state.appConfig}
      editor={editor}
      finishDeps={finishDeps}
      openSources={openSources}
    />
  );
}
