import { useState } from 'preact/hooks';
import { MainScreen } from '../world/MainScreen';
import { SetupScreen } from './SetupScreen';

/** Setup comes first; once it is finished the main screen stays until the application ends. */
export function Root() {
  const [setupFinished, setSetupFinished] = useState(false);
  if (!setupFinished) return <SetupScreen onReady={() => setSetupFinished(true)} />;
  return <MainScreen />;
}
