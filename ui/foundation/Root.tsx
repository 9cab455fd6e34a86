import type { ComponentType } from 'preact';
import { useLayoutEffect, useState } from 'preact/hooks';
import { ErrorBoundary } from './ErrorBoundary';
import { markStart } from './startMarks';
import { settingsStorage } from './keyring';
import type { Settings } from './settings';
import { SetupScreen } from './SetupScreen';

export interface RootProps {
  /** Handed in by the entry point, so this foundation view imports nothing above it. */
  MainScreen: ComponentType<{ settings: Settings }> & { prefetch?(): void };
  /** The settings record with its key, which may wait for the system keyring. */
  loadSettings?: () => Promise<Settings>;
}

/** Setup comes first; once it is finished the main screen stays until the application ends. */
export function Root({ MainScreen, loadSettings = settingsStorage.load }: RootProps) {
  const [setupFinished, setSetupFinished] = useState(false);
  const [settings, setSettings] = useState<Settings>();
  // Asked before the first paint, alongside the setup check.
  useLayoutEffect(() => {
    let live = true;
    void loadSettings().then((loaded) => live && setSettings(loaded));
    return () => {
      live = false;
    };
  }, [loadSettings]);
  const finishSetup = () => {
    markStart('setup-checked');
    MainScreen.prefetch?.();
    setSetupFinished(true);
  };
  if (!setupFinished) return <SetupScreen onReady={finishSetup} />;
  if (!settings) return null;
  return (
    <ErrorBoundary label="Main screen" layer={0}>
      <MainScreen settings={settings} />
    </ErrorBoundary>
  );
}
