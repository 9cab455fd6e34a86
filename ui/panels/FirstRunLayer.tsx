import { useMemo } from 'preact/hooks';
import { useSyncExternalStore } from 'preact/compat';
import type { Conversation } from '../conversation/controller';
import { saveSettings } from '../foundation/settings';
import { saveAppConfig } from '../services/bridge';
import type { MainView } from '../world/chrome/viewState';
import type { OnboardingFinishDeps } from './firstRun';
import { FirstRunSheets } from './FirstRunSheets';
import { settingsEditorFor, type Panels } from './panels';

interface FirstRunLayerProps {
  conversation: Conversation;
  view: MainView;
  panels: Panels;
}

/** The connection sheet and onboarding over the main screen's conversation and view state. */
export function FirstRunLayer({ conversation, view, panels }: FirstRunLayerProps) {
  const state = useSyncExternalStore(conversation.subscribe, conversation.snapshot);
  const sheets = useSyncExternalStore(view.subscribe, view.snapshot);
  const editor = useMemo(() => settingsEditorFor(conversation), [conversation]);
  const finishDeps = useMemo<OnboardingFinishDeps>(
    () => ({
      settings: () => conversation.snapshot().settings,
      saveSettings: (record) => saveSettings(record),
      appConfig: () => conversation.snapshot().appConfig,
      holdAppConfig: conversation.setAppConfig,
      putAppConfig: (profile, signal) => saveAppConfig(conversation.snapshot().settings, profile, signal),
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
      openSources={() => view.setOpenPanel('sources')}
    />
  );
}
