// The two sheets of a first start: the connection sheet (shown from start exactly when the stored
// key is empty, never again once gone) and the three onboarding steps. Whether they show is part
// of the main screen's view state; this module holds the rules for changing it that the start
// needs, onboardingSteps.ts what the sheets need once they show.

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

export interface FirstRun {
  hideConnectionSheet(): void;
  /** Called when the profile reads as not onboarded; a walk already under way is left where it is. */
  openOnboarding(): void;
  goToStep(step: Exclude<OnboardingStep, 0>): void;
  hideOnboarding(): void;
}

export function createFirstRun(view: SheetsView): FirstRun {
  return {
    hideConnectionSheet: () => view.setConnectionSheetOpen(false),
    openOnboarding() {
      if (view.snapshot().onboardingStep === 0) view.setOnboardingStep(1);
    },
    goToStep: (step) => view.setOnboardingStep(step),
    hideOnboarding: () => view.setOnboardingStep(0),
  };
}
