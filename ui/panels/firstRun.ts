// The two sheets of a first start: the connection sheet (shown from start exactly when the stored
// key is empty, never again once gone) and the three onboarding steps. Whether they show is part
// of the main screen's view state; this module holds the rules for changing it.
import type { AppConfig } from '../conversation/types';
import { errorText } from '../foundation/errorText';
import type { Settings } from '../foundation/settings';
import { changedProfile } from '../services/records';

export type OnboardingStep = 0 | 1 | 2 | 3;

export interface SheetsState {
  readonly connectionSheetOpen: boolean;
  /** 0 hides onboarding; 1 to 3 is the step shown. */
  readonly onboardingStep: number;
}

/** The part of the main screen's view state that the first-run rules change. */
export interface SheetsView {
  snapshot(): SheetsState;
  setConnectionSheetOpen(open: boolean): void;
  setOnboardingStep(step: number): void;
}

export interface OnboardingFinishDeps {
  settings(): Settings;
  saveSettings(record: Settings): void;
  appConfig(): AppConfig | null;
  holdAppConfig(profile: AppConfig): void;
  putAppConfig(profile: AppConfig, signal: AbortSignal): Promise<unknown>;
  /** Says on the main screen why the profile was not written. */
  reportFailure(text: string): void;
}

export interface FirstRun {
  hideConnectionSheet(): void;
  /** Called when the profile reads as not onboarded; a walk already under way is left where it is. */
  openOnboarding(): void;
  goToStep(step: Exclude<OnboardingStep, 0>): void;
  finishOnboarding(deps: OnboardingFinishDeps, signal: AbortSignal): Promise<void>;
}

export function createFirstRun(view: SheetsView): FirstRun {
  let finishing = false;
  return {
    hideConnectionSheet: () => view.setConnectionSheetOpen(false),
    openOnboarding() {
      if (view.snapshot().onboardingStep === 0) view.setOnboardingStep(1);
    },
    goToStep: (step) => view.setOnboardingStep(step),
    async finishOnboarding(deps, signal) {
      if (finishing) return;
      finishing = true;
      const settings = deps.settings();
      deps.saveSettings(settings);
      const profile = changedProfile(deps.appConfig(), {
        userName: settings.userName,
        assistantName: settings.assistantName,
        onboarded: true,
      });
      deps.holdAppConfig(profile);
      // A failed write leaves the Bridge's profile not onboarded; the next check brings the walk back.
      await deps
        .putAppConfig(profile, signal)
        .catch((error) => signal.aborted || deps.reportFailure(`The profile was not saved: ${errorText(error)}`));
      finishing = false;
      if (!signal.aborted) view.setOnboardingStep(0);
    },
  };
}

/** The step as onboarding draws it; anything out of range hides it. */
export function shownStep(step: number): OnboardingStep {
  return step === 1 || step === 2 || step === 3 ? step : 0;
}
