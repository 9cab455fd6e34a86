// The main screen as the benches open it: Chromium, the built interface and the stand-in, and a
// page whose host reports the engine installed and whose settings point at the stand-in.
import type { Page } from 'playwright-core';
import { startRig } from '../e2e/harness.ts';

export const startMainScreenRig = () => startRig({ serve: 'built', standin: { port: 0, key: 'bench-key', deltaDelayMs: 0 } });

export type MainScreenRig = Awaited<ReturnType<typeof startMainScreenRig>>;

/** Loads the main screen into `page`, `script` running before the page's own; done once the Core shows connected. */
export async function openMainScreen(rig: MainScreenRig, page: Page, script = ''): Promise<void> {
  const { standin, served } = rig;
  const settings = JSON.stringify({ bridgeUrl: standin.url, apiKey: standin.key, wakeWord: false, voiceReplies: false });
  // Plain text: tsx names functions with a helper the page does not have.
  await page.addInitScript(`
    window.kestoHost = {
      invoke: (name) => (name === 'setup_state' ? Promise.resolve('installed') : Promise.reject('unknown ' + name)),
      listen: () => Promise.resolve(() => {}),
    };
    localStorage.setItem('kesto.settings.v1', ${JSON.stringify(settings)});
    ${script}
  `);
  await page.goto(served.url);
  await page.getByText('● CORE').waitFor({ timeout: 60_000 }).catch(async (error) => {
    await page.screenshot({ path: 'build/bench-fail.png' });
    throw error;
  });
}
