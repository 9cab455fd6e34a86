// What the onboarding sheets need once they show: the step they draw, and the finish that saves
// the names and marks the profile onboarded.
import type { AppConfig } from '../conversation/types';
import { errorText } from '../foundation/errorText';
import type { Settings } from '../foundation/settings';
import { changedProfile } from '../services/records';
import type { FirstRun, OnboardingStep } from './firstRun';

export interface OnboardingFinishDeps {
  settings(): Settings;
  saveSettings(record: Settings): void;
  appConfig(): AppConfig | null;
  holdAppConfig(profile: AppConfig): void;
  putAppConfig(profile: AppConfig, signal: AbortSignal): Promise<unknown>;
  /** Says on the main screen why the profile was not written. */
  reportFailure(text: string): void;
}

// One finish at a time for each first run.
const finishing = new WeakSet<FirstRun>();

export async function finishOnboarding(firstRun: FirstRun, deps: OnboardingFinishDeps, signal: AbortSignal): Promise<void> {
  if (finishing.has(firstRun)) return;
  finishing.add(firstRun);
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
  finishing.delete(firstRun);
  if (!signal.aborted) firstRun.hideOnboarding();
}

/** The step as onboarding draws it; anything out of range hides it. */
export function shownStep(step: number): OnboardingStep {
  return step === 1 || step === 2 || step === 3 ? step : 0;
}
