import { useLayoutEffect, useState } from 'preact/hooks';
import { currentPlatform, type Platform } from './platform';
import { initialSetupState, startSetupFlow, type SetupFlow, type SetupState } from './setupFlow';
import './setup.css';

const SUPPORT_MAIL = `mailto:${__SUPPORT_EMAIL__}?subject=Setup%20problem`;

export function SetupScreen({ onReady }: { onReady: () => void }) {
  const [flow, setFlow] = useState<SetupFlow | null>(null);
  const [state, setState] = useState<SetupState>(initialSetupState);

  // The check and the subscriptions belong to the screen's whole life, not to a render. The check
  // goes out before the first paint, so the host answers while the page paints.
  useLayoutEffect(() => {
    const started = startSetupFlow(onReady);
    const unsubscribe = started.subscribe(() => setState(started.snapshot()));
    setFlow(started);
    return () => {
      unsubscribe();
      started.dispose();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- a new onReady must not restart the check
  }, []);

  const install = () => flow?.install();

  return (
    <div class="lic-wrap">
      <div class="lic-card">
        <div class="lic-brand">KESTORA_OS</div>
        <SetupPhaseContent state={state} onInstall={install} onContinue={onReady} />
      </div>
    </div>
  );
}

interface PhaseProps {
  state: SetupState;
  onInstall: () => void;
  onContinue: () => void;
}

const PERMISSION_NOTES: Record<Platform, string> = {
  mac:
    'macOS will ask permission along the way — for its developer tools, and later for your microphone. Both are needed: the first to install, the second so you can talk to Kestora.',
  other:
    'Later this computer may ask for your microphone; allow it so you can talk to Kestora.',
};

function SetupPhaseContent({ state, onInstall, onContinue }: PhaseProps) {
  switch (state.phase) {
    case 'checking':
      return <div class="lic-muted">Looking around…</div>;
    case 'ready':
      return (
        <>
          <h1 class="lic-h1">One-time setup</h1>
          <p class="lic-p">
            Kestora runs on your own machine, so the first start installs its engine here rather than in a data
            centre. It downloads a few hundred megabytes and takes about ten minutes. You only do this once.
          </p>
          <p class="lic-p">{PERMISSION_NOTES[currentPlatform()]}</p>
          <button class="lic-btn" onClick={onInstall}>
            Install Kestora
          </button>
        </>
      );
    case 'running':
      return (
        <>
          <h1 class="lic-h1">Setting up Kestora</h1>
          <ProgressBar percent={state.percent} />
          <ProgressLine text={state.stepText} percent={state.percent} />
          <p class="lic-p setup-note">You can leave this window open and do something else. It carries on by itself.</p>
        </>
      );
    case 'done':
      return (
        <>
          <h1 class="lic-h1">Ready.</h1>
          <ProgressBar percent={state.percent} />
          <ProgressLine text="Everything is in place." percent={state.percent} />
          <button class="lic-btn" onClick={onContinue}>
            Continue
          </button>
        </>
      );
    case 'failed':
      return (
        <>
          <h1 class="lic-h1">Setup stopped</h1>
          <div class="lic-error">{state.errorText}</div>
          <p class="lic-p setup-reassure">
            Nothing is broken. Setup picks up where it left off, so trying again is safe.
          </p>
          <div class="lic-row">
            <button class="lic-btn" onClick={onInstall}>
              Try again
            </button>
            <a class="lic-btn lic-ghost" href={SUPPORT_MAIL}>
              Ask for help
            </a>
          </div>
        </>
      );
  }
}

function ProgressBar({ percent }: { percent: number }) {
  return (
    <div class="setup-bar">
      <div class="setup-fill" style={{ width: `${percent}%` }} />
    </div>
  );
}

function ProgressLine({ text, percent }: { text: string; percent: number }) {
  return (
    <div class="setup-line">
      <span>{text}</span>
      <span class="setup-pct">{percent}%</span>
    </div>
  );
}
