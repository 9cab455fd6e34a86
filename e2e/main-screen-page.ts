// Shared ground for the main screen's browser tests: the stand-in, a fake microphone, and a page
// whose host reports the engine installed and whose settings point at the stand-in.
import { beforeEach, expect } from 'vitest';
import type { BrowserContext, Page } from 'playwright-core';
import type { Standin } from '../standin/server';
import { useRig } from './harness';
import { installHost, PATIENCE_MS, screenshotsIn } from './page-helpers';

export const TRANSCRIPT = 'What is on my calendar today?';

// Runs in the page before its scripts: settings pointing at the stand-in unless the page already
// has some (so a reload keeps what the page stored).
function keepOrStoreSettings({ settings }: { settings: string }) {
  if (!localStorage.getItem('kesto.settings.v1')) localStorage.setItem('kesto.settings.v1', settings);
}

// Runs in the page before its scripts: counts the microphone's samples that reached the page's
// sample tap, in chunks of 250 ms at 16 kHz, so a test can hold a key until something was recorded
// rather than for a fixed time.
function countRecordedChunks() {
  let samples = 0;
  const Tap = window.AudioWorkletNode;
  window.AudioWorkletNode = class extends Tap {
    constructor(...args: ConstructorParameters<typeof AudioWorkletNode>) {
      super(...args);
      const rate = args[0].sampleRate;
      this.port.addEventListener('message', (event: MessageEvent<unknown>) => {
        if (event.data instanceof Float32Array) samples += (event.data.length * 16000) / rate;
      });
    }
  };
  Object.assign(window, { recordedChunks: () => Math.floor(samples / 4000) });
}

/** Waits until the page's microphone has delivered `count` more chunks than when called. */
export async function recordChunks(page: Page, count: number) {
  const read = () => page.evaluate(() => (window as unknown as { recordedChunks(): number }).recordedChunks());
  const before = await read();
  await poll(async () => (await read()) - before).toBeGreaterThanOrEqual(count);
}

export interface MainScreenFixture {
  standin: Standin;
  open(settings?: Record<string, unknown>): Promise<Page>;
  /** Script errors that reached a page of the running test, from its first script on. */
  pageErrors: string[];
  /** Warnings the pages of the running test wrote to the console, from their first script on. */
  consoleWarnings: string[];
  /** Every address the pages of the running test asked for, in order. */
  requests: string[];
  /** The built interface's own address. */
  appUrl: string;
}

/** Registers the hooks of one test file; every test gets a fresh browser context. */
export function useMainScreen(): MainScreenFixture {
  const rig = useRig({
    serve: 'built',
    standin: { port: 0, key: 'e2e-key', deltaDelayMs: 15 },
    microphone: { text: 'What is on my calendar today', silenceBeforeS: 0.3, silenceAfterS: 30 },
  });
  let context: BrowserContext | undefined;
  const fixture = {
    get standin() {
      return rig.standin;
    },
  } as MainScreenFixture;

  beforeEach(async () => {
    const { control } = fixture.standin;
    control.reset();
    control.setDeltaDelay(15);
    control.setTranscript(TRANSCRIPT);
    await context?.close();
    context = await rig.browser.newContext({ viewport: { width: 1100, height: 700 } });
    const pageErrors: string[] = [];
    context.on('weberror', (error) => pageErrors.push(error.error().message));
    fixture.pageErrors = pageErrors;
    const consoleWarnings: string[] = [];
    context.on('console', (message) => {
      if (message.type() === 'warning') consoleWarnings.push(message.text());
    });
    fixture.consoleWarnings = consoleWarnings;
    const requests: string[] = [];
    context.on('request', (request) => requests.push(request.url()));
    fixture.requests = requests;
    fixture.appUrl = rig.served.url;
  });

  fixture.open = async (overrides = {}) => {
    const page = await context!.newPage();
    const { url, key } = fixture.standin;
    const settings = JSON.stringify({ bridgeUrl: url, apiKey: key, wakeWord: false, ...overrides });
    await page.addInitScript(installHost);
    await page.addInitScript(countRecordedChunks);
    await page.addInitScript(keepOrStoreSettings, { settings });
    await page.goto(rig.served.url);
    await page.getByText('● CORE').waitFor();
    return page;
  };
  return fixture;
}

export const poll = <T>(read: () => T | Promise<T>) => expect.poll(read, { timeout: PATIENCE_MS, interval: 100 });

export const shoot = screenshotsIn('main-screen');

export const chatInput = (page: Page) => page.getByPlaceholder('You are talking to Kesto…');

/** Opens the chat layer from the command bar and sends a text with Enter. */
export async function type(page: Page, text: string) {
  await page.getByText('Ask Kesto anything, or click a specialist orb…').click();
  await chatInput(page).fill(text);
  await chatInput(page).press('Enter');
}
