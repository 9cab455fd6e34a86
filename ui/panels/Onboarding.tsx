import type { AppConfig } from '../conversation/types';
import type { ProfileMembers } from '../services/records';
import type { Settings } from '../foundation/settings';
import type { OnboardingStep } from './firstRun';
import { Sheet } from './Sheet';
import type { SettingsEditor } from './settingsEditor';

interface OnboardingProps {
  step: Exclude<OnboardingStep, 0>;
  settings: Settings;
  appConfig: AppConfig | null;
  editor: SettingsEditor;
  /** Choices and the company change the held profile in memory; only finishing writes it. */
  changeProfile(patch: Partial<ProfileMembers>): void;
  goToStep(step: Exclude<OnboardingStep, 0>): void;
  /** The profile is being written: the last step's buttons wait for it. */
  finishing: boolean;
  finish(addSource: boolean): void;
}

const modes = [
  { mode: 'personal', name: 'Personal', description: 'For yourself and your own companies. All specialists on.' },
  { mode: 'business', name: 'Business', description: 'For your company or team. Choose which specialists are on.' },
] as const;

export function Onboarding(props: OnboardingProps) {
  const { step, settings, appConfig, editor, goToStep, changeProfile, finishing } = props;
  const chosenMode = appConfig?.mode === 'business' ? 'business' : 'personal';

  return (
    <Sheet label="Welcome" dark>
      <div class="sheet-form">
        <p class="sheet-eyebrow">Welcome · step {step} of 3</p>
        {step === 1 && (
          <>
            <h2 class="sheet-heading">How will you use {settings.assistantName}?</h2>
            <div class="sheet-choices">
              {modes.map(({ mode, name, description }) => (
                <button
                  key={mode}
                  type="button"
                  class={`sheet-choice${chosenMode === mode ? ' chosen' : ''}`}
                  aria-pressed={chosenMode === mode}
                  onClick={() => changeProfile({ mode })}
                >
                  <span class="sheet-choice-name">{name}</span>
                  <span class="sheet-choice-text">{description}</span>
                </button>
              ))}
            </div>
            <div class="sheet-buttons">
              <span class="sheet-gap" />
              <button type="button" class="sheet-primary" onClick={() => goToStep(2)}>
                Continue
              </button>
            </div>
          </>
        )}
        {step === 2 && (
          <>
            <h2 class="sheet-heading">What is your name?</h2>
            <div class="sheet-pair">
              <label class="sheet-label">
                Your name
                <input
                  type="text"
                  value={settings.userName}
                  onInput={(event) => editor.edit({ userName: event.currentTarget.value })}
                />
              </label>
              <label class="sheet-label">
                Company
                <input
                  type="text"
                  placeholder="Tolv Management"
                  value={appConfig?.company ?? ''}
                  onInput={(event) => changeProfile({ company: event.currentTarget.value })}
                />
              </label>
            </div>
            <label class="sheet-label">
              Name of your assistant
              <input
                type="text"
                value={settings.assistantName}
                onInput={(event) => editor.edit({ assistantName: event.currentTarget.value })}
              />
            </label>
            <div class="sheet-buttons">
              <button type="button" class="sheet-secondary" onClick={() => goToStep(1)}>
                Back
              </button>
              <span class="sheet-gap" />
              <button type="button" class="sheet-primary" onClick={() => goToStep(3)}>
                Continue
              </button>
            </div>
          </>
        )}
        {step === 3 && (
          <>
            <h2 class="sheet-heading">Connect your first source</h2>
            <p class="sheet-muted">
              A database, website/API, or Google account — {settings.assistantName} sets up secure read-only access
              itself. You can also do this later via <b>Sources</b>.
            </p>
            <div class="sheet-buttons">
              <button type="button" class="sheet-secondary" disabled={finishing} onClick={() => goToStep(2)}>
                Back
              </button>
              <span class="sheet-gap" />
              {finishing && (
                <span class="sheet-muted" role="status">
                  Saving…
                </span>
              )}
              <button type="button" class="sheet-secondary" disabled={finishing} onClick={() => props.finish(false)}>
                Skip
              </button>
              <button type="button" class="sheet-primary" disabled={finishing} onClick={() => props.finish(true)}>
                Add source
              </button>
            </div>
          </>
        )}
      </div>
    </Sheet>
  );
}
