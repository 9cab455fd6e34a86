// The setup screen in a real browser: every phase drawn, the bar's width, and the way to the main screen.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { useRig } from './harness';
import { screenshotsIn } from './page-helpers';

const shoot = screenshotsIn('setup-screen');

interface FakeHostScript {
  setupState: 'installed' | 'missing' | 'fail';
  runSetupFailure?: string;
}

// Runs in the page before its scripts: a host whose events the test fires through window.fakeHostEmit.
function installFakeHost({ setupState, runSetupFailure }: FakeHostScript) {
  const handlers = new Map<string, Set<(event: { event: string; payload: unknown }) => void>>();
  const calls: string[] = [];
  Object.assign(window, {
    fakeHostCalls: calls,
    fakeHostEmit(event: string, payload: unknown) {
      for (const handler of handlers.get(event) ?? []) handler({ event, payload });
    },
    kestoHost: {
      invoke(name: string) {
        calls.push(name);
        if (name === 'setup_state') return setupState === 'fail' ? Promise.reject('no host') : Promise.resolve(setupState);
        if (name === 'run_setup') return runSetupFailure ? Promise.reject(runSetupFailure) : Promise.resolve(null);
        return Promise.reject(`unknown command ${name}`);
      },
      listen(event: string, handler: (event: { event: string; payload: unknown }) => void) {
        const set = handlers.get(event) ?? new Set();
        handlers.set(event, set);
        set.add(handler);
        return Promise.resolve(() => set.delete(handler));
      },
    },
  });
}

const rig = useRig({ serve: 'built' });

async function openWith(script: FakeHostScript): Promise<Page> {
  const page = await rig.browser.context.newPage();
  await page.addInitScript(installFakeHost, script);
  await page.goto(rig.served.url);
  return page;
}

// The fill glides to its width, so wait for it to arrive rather than guessing how long that takes.
async function fillArrives(page: Page, ratio: number): Promise<number> {
  const arrived = await page.waitForFunction((target) => {
    const width = document.querySelector('.setup-fill')!.getBoundingClientRect().width / document.querySelector('.setup-bar')!.clientWidth;
    return Math.abs(width - target) < 0.005 && width;
  }, ratio);
  return (await arrived.jsonValue()) as number;
}

const emit = (page: Page, event: string, payload: unknown) =>
  page.evaluate(([name, data]) => (window as unknown as { fakeHostEmit(e: unknown, p: unknown): void }).fakeHostEmit(name, data), [event, payload] as const);

describe('setup screen', () => {
  it('walks from "ready" through "running" and "done" to the main screen', async () => {
    const page = await openWith({ setupState: 'missing' });
    await page.getByRole('heading', { name: 'One-time setup' }).waitFor();
    await shoot(page, '2-ready');

    await page.getByRole('button', { name: 'Install Kestora' }).click();
    await page.getByText('Starting…').waitFor();
    await emit(page, 'setup:progress', { percent: 42, message: 'Installing the engine' });
    await page.getByText('Installing the engine').waitFor();
    expect(await fillArrives(page, 0.42)).toBeCloseTo(0.42, 2);
    await shoot(page, '3-running');

    await emit(page, 'setup:done', 'Installed');
    await page.getByRole('heading', { name: 'Ready.' }).waitFor();
    expect(await fillArrives(page, 1)).toBeCloseTo(1, 2);
    await shoot(page, '4-done');
    // Everything so far ran on the entry script alone: no world, no main screen.
    const scripts = () =>
      page.evaluate(() =>
        performance
          .getEntriesByType('resource')
          .map((entry) => new URL(entry.name).pathname)
          .filter((path) => path.endsWith('.js')),
      );
    expect((await scripts()).map((path) => path.replace(/-[\w-]{8}\.js$/, ''))).toEqual(['/assets/index']);

    await page.getByRole('button', { name: 'Continue' }).click();
    await page.locator('.main-screen').waitFor({ state: 'attached' });
    expect(await page.locator('.lic-wrap').count()).toBe(0);
    expect((await scripts()).some((path) => path.startsWith('/assets/MainScreen-'))).toBe(true);
    // The setup screen asks these two, in order; beside them the page asks once for the stored key
    // (refused by this host, so the key stays in storage).
    const calls = await page.evaluate(() => (window as unknown as { fakeHostCalls: string[] }).fakeHostCalls);
    expect(calls.filter((name) => name !== 'secret_get')).toEqual(['setup_state', 'run_setup']);
    expect(calls.filter((name) => name === 'secret_get')).toHaveLength(1);
    await page.close();
  });

  it('shows a failed run_setup in the error box beside "Try again" and "Ask for help"', async () => {
    const page = await openWith({ setupState: 'fail', runSetupFailure: 'Setup script missing from the app bundle: no resource folder' });
    await page.getByRole('button', { name: 'Install Kestora' }).click();
    await page.getByRole('heading', { name: 'Setup stopped' }).waitFor();
    expect(await page.locator('.lic-error').textContent()).toBe('Setup script missing from the app bundle: no resource folder');
    const [tryAgain, help] = await Promise.all([
      page.getByRole('button', { name: 'Try again' }).boundingBox(),
      page.getByRole('link', { name: 'Ask for help' }).boundingBox(),
    ]);
    expect(tryAgain!.y).toBe(help!.y);
    expect(tryAgain!.width).toBeCloseTo(help!.width, 0);
    await shoot(page, '5-failed');
    await page.close();
  });

  it('shows only "Looking around…" before the main screen when installed', async () => {
    const page = await rig.browser.context.newPage();
    await page.addInitScript(installFakeHost, { setupState: 'installed' } satisfies FakeHostScript);
    // Hold the check's answer back until the test has seen the first phase.
    await page.addInitScript(() => {
      const held = window as unknown as { kestoHost: { invoke(name: string): Promise<unknown> }; answerSetupCheck?: () => void };
      const invoke = held.kestoHost.invoke.bind(held.kestoHost);
      held.kestoHost.invoke = (name) =>
        name === 'setup_state' ? new Promise((resolve) => (held.answerSetupCheck = () => resolve(invoke(name)))) : invoke(name);
    });
    await page.goto(rig.served.url);
    await page.getByText('Looking around…').waitFor();
    await shoot(page, '1-checking');
    await page.waitForFunction(() => 'answerSetupCheck' in window);
    expect(await page.locator('.main-screen').count()).toBe(0);
    await page.evaluate(() => (window as unknown as { answerSetupCheck(): void }).answerSetupCheck());
    await page.locator('.main-screen').waitFor({ state: 'attached' });
    expect(await page.locator('.lic-wrap').count()).toBe(0);
    await page.close();
  });
});
