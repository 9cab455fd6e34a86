import type { ComponentType } from 'preact';
import { useState } from 'preact/hooks';
import { SetupScreen } from './SetupScreen';

export interface RootProps {
  /** Handed in by the entry point, so this foundation view imports nothing above it. */
  MainScreen: ComponentType;
}

/** Setup comes first; once it is finished the main screen stays until the application ends. */
export function Root({ MainScreen }: RootProps) {
  const [setupFinished, setSetupFinished] = useState(false);
  if (!setupFinished) return <SetupScreen onReady={() => setSetupFinished(true)} />;
  return <MainScreen />;
}
