import { useState } from 'preact/hooks';
import type { AppConfig, ConnectionStatus } from '../conversation/types';
import type { Settings } from '../foundation/settings';
import { changedProfile } from '../services/records';
import { ConnectionSheet } from './ConnectionSheet';
import type { FirstRun } from './firstRun';
import { finishOnboarding, shownStep, type OnboardingFinishDeps } from './onboardingSteps';
import { Onboarding } from './Onboarding';
import type { SettingsEditor } from './settingsEditor';
import { useLifetimeSignal } from './useLifetimeSignal';

export interface FirstRunSheetsProps {
  firstRun: FirstRun;
  connectionSheetOpen: boolean;
  onboardingStep: number;
  settings: Settings;
  connection: ConnectionStatus;
  notice: string;
  appConfig: AppConfig | null;
  editor: SettingsEditor;
  finishDeps: OnboardingFinishDeps;
  openSources(): void;
}

/** Onboarding and the connection sheet; the sheet comes later so it stands in front. */
export function FirstRunSheets(props: FirstRunSheetsProps) {
  const { firstRun, settings, editor, finishDeps } = props;
  const signal = useLifetimeSignal();
  const step = shownStep(props.onboardingStep);

  const [finishing, setFinishing] = useState(false);
  const finish = async (addSource: boolean) => {
    setFinishing(true);
    await finishOnboarding(firstRun, finishDeps, signal);
    if (signal.aborted) return;
    setFinishing(false);
    if (addSource) props.openSources();
  };

  return (
    <>
      {step !== 0 && (
        <Onboarding
          step={step}
          settings={settings}
          appConfig={props.appConfig}
          editor={editor}
          changeProfile={(patch) => finishDeps.holdAppConfig(changedProfile(finishDeps.appConfig(), patch))}
          goToStep={firstRun.goToStep}
          finishing={finishing}
          finish={(addSource) => void finish(addSource)}
        />
      )}
      {props.connectionSheetOpen && (
        <ConnectionSheet
          settings={settings}
          connection={props.connection}
          notice={props.notice}
          editor={editor}
          onHide={firstRun.hideConnectionSheet}
        />
      )}
    </>
  );
}
