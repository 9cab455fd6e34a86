import { MainScreen } from '../world/MainScreen';

export function Root() {
  return <MainScreen />;
}
