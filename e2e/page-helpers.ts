// What the browser tests share: how long to wait for an outcome, an installed host and saved screenshots.
import { join } from 'node:path';
import type { Locator, Page, PageScreenshotOptions } from 'playwright-core';
import type { StandinOptions } from '../standin/server';
import { repoRoot, type Rig } from './harness';

// Generous: the machine is shared, and software WebGL competes for it.
export const PATIENCE_MS = 15_000;

/** What a test reaches of the host below: the calls made, and its events. */
export interface TestHost {
  calls: Array<[string, unknown]>;
  /** Talk keys that another program holds. */
  taken: string[];
  emit(event: string): void;
  /** With a keyring that holds the key back: when it read the key, and the answer it gives then. */
  keyAskedAt?: number;
  handOverKey(key: string): void;
}

/**
 * Runs in the page before its scripts: a host whose installation is already in place and which
 * grabs any talk key not `taken`; `window.testHost` reaches it. Its platform has no keyring, or
 * one that keeps silent until the test hands the key over and then refuses to remove it, and no
 * microphone capture of its own.
 */
export function installHost(keyring: 'none' | 'silent' = 'none') {
  const listeners = new Map<string, Set<(event: { event: string; payload: unknown }) => void>>();
  let handOver = (_key: string) => {};
  const testHost: TestHost = {
    calls: [],
    taken: [],
    emit: (event) => listeners.get(event)?.forEach((handler) => handler({ event, payload: null })),
    handOverKey: (key) => handOver(key),
  };
  const readKey = () =>
    new Promise((resolve) => {
      testHost.keyAskedAt = performance.now();
      handOver = resolve;
    });
  const setTalkKey = ({ combination }: { combination: string | null }) =>
    combination !== null && testHost.taken.includes(combination)
      ? Promise.reject(`${combination} is taken by another program`)
      : Promise.resolve(combination);
  Object.assign(window, {
    testHost,
    kestoHost: {
      invoke(name: string, args: { combination: string | null }) {
        testHost.calls.push([name, args]);
        if (name === 'setup_state') return Promise.resolve('installed');
        if (name === 'set_talk_key') return setTalkKey(args);
        if (name === 'secret_get' && keyring === 'silent') return readKey();
        if (name === 'secret_delete' && keyring === 'silent') return Promise.reject('Unlocking the system keyring was declined');
        if (name.startsWith('secret_')) return Promise.reject('No system keyring on this platform');
        // The page captures the (fake) microphone itself, as where the host cannot.
        if (name.startsWith('mic_')) return Promise.reject('The microphone cannot be captured on this platform');
        return Promise.reject(`unknown ${name}`);
      },
      listen(event: string, handler: (event: { event: string; payload: unknown }) => void) {
        const set = listeners.get(event) ?? new Set();
        listeners.set(event, set.add(handler));
        return Promise.resolve(() => set.delete(handler));
      },
    },
  });
}

/** A new user's first start against the rig's stand-in: a page with an installed host, showing the connection sheet. */
export async function openConnectionSheet(rig: Rig<{ serve: 'built'; standin: StandinOptions }>): Promise<{ page: Page; sheet: Locator }> {
  rig.standin.control.data.appConfig = { onboarded: false };
  const page = await rig.browser.context.newPage();
  await page.addInitScript(installHost);
  await page.goto(rig.served.url);
  const sheet = page.getByRole('dialog', { name: 'Connection to the Core' });
  await sheet.waitFor();
  return { page, sheet };
}

/** Saves screenshots as e2e/artifacts/{folder}/{name}.png; the folder is made when needed. */
export const screenshotsIn = (folder: string) => (page: Page, name: string, options: PageScreenshotOptions = {}) =>
  page.screenshot({ ...options, path: join(repoRoot, 'e2e/artifacts', folder, `${name}.png`) });
