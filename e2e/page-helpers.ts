// What the browser tests share: how long to wait for an outcome, an installed host and saved screenshots.
import { join } from 'node:path';
import type { Page, PageScreenshotOptions } from 'playwright-core';
import { repoRoot } from './harness';

// Generous: the machine is shared, and software WebGL competes for it.
export const PATIENCE_MS = 15_000;

/** Runs in the page before its scripts: a host whose installation is already in place. */
export function installHost() {
  Object.assign(window, {
    kestoHost: {
      invoke: (name: string) => (name === 'setup_state' ? Promise.resolve('installed') : Promise.reject(`unknown ${name}`)),
      listen: () => Promise.resolve(() => {}),
    },
  });
}

/** Saves screenshots as e2e/artifacts/{folder}/{name}.png; the folder is made when needed. */
export const screenshotsIn = (folder: string) => (page: Page, name: string, options: PageScreenshotOptions = {}) =>
  page.screenshot({ ...options, path: join(repoRoot, 'e2e/artifacts', folder, `${name}.png`) });
