// The two sheets of a first start: the connection sheet (shown from start exactly when the stored
// key is empty, never again once gone) and the three onboarding steps.
import { createStore } from '../conversation/store';
import type { AppConfig } from '../conversation/types';
import type { Settings } from '../foundation/settings';

export type OnboardingStep = 0 | 1 | 2 | 3;

export interface FirstRunSnapshot {
  readonly connectionSheet: boolean;
  readonly onboardingStep: OnboardingStep;
}

export interface OnboardingFinishDeps {
  settings(): Settings;
  saveSettings(record: Settings): void;
  appConfig(): AppConfig | null;
  holdAppConfig(profile: AppConfig): void;
  putAppConfig(profile: AppConfig, signal: AbortSignal): Promise<unknown>;
}

export interface FirstRun {
  snapshot(): FirstRunSnapshot;
  subscribe(listener: () => void): () => void;
  hideConnectionSheet(): void;
  /** Called when the profile reads as not onboarded; a walk already under way is left where it is. */
  openOnboarding(): void;
  goToStep(step: Exclude<OnboardingStep, 0>): void;
  finishOnboarding(deps: OnboardingFinishDeps, signal: AbortSignal): Promise<void>;
}

export function createFirstRun(storedApiKey: string): FirstRun {
  const store = createStore<FirstRunSnapshot>({ connectionSheet: storedApiKey === '', onboardingStep: 0 });
  const update = (patch: Partial<FirstRunSnapshot>) => store.update((state) => ({ ...state, ...patch }));
  let finishing = false;

  return {
    snapshot: store.snapshot,
    subscribe: store.subscribe,
    hideConnectionSheet: () => update({ connectionSheet: false }),
    openOnboarding() {
      if (store.snapshot().onboardingStep === 0) update({ onboardingStep: 1 });
    },
    goToStep: (onboardingStep) => update({ onboardingStep }),
    async finishOnboarding(deps, signal) {
      if (finishing) return;
      finishing = true;
      const settings = deps.settings();
      deps.saveSettings(settings);
      const profile: AppConfig = {
        ...deps.appConfig(),
        userName: settings.userName,
        assistantName: settings.assistantName,
        onboarded: true,
      };
      deps.holdAppConfig(profile);
      // A failed write leaves the Bridge's profile not onboarded; the next check brings the walk back.
      await deps.putAppConfig(profile, signal).catch(() => undefined);
      finishing = false;
      if (!signal.aborted) update({ onboardingStep: 0 });
    },
  };
}
