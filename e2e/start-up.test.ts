// What a start asks for: only the app's own files and the configured Bridge (the Core is reached
// through it), the design's fonts among the app's files, and views whose code fails to arrive
// standing in quietly with another try.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { poll, type, useMainScreen } from './main-screen-page';

const screen = useMainScreen();

const FIRST_FRAME = 'world-first-frame';

async function firstWorldFrame(page: Page) {
  await poll(() => page.evaluate((mark) => performance.getEntriesByName(mark).length, FIRST_FRAME)).toBeGreaterThan(0);
}

describe('starting the main screen', () => {
  it('asks nothing of anyone but the app itself and the configured Bridge, and draws in the shipped fonts', async () => {
    const page = await screen.open();
    await firstWorldFrame(page);
    const fonts = await page.evaluate(async () => {
      await document.fonts.ready;
      const wanted = ['400 16px "IBM Plex Sans"', '600 16px "IBM Plex Sans"', '500 16px "IBM Plex Mono"', '700 32px "Bricolage Grotesque"'];
      await Promise.all(wanted.map((font) => document.fonts.load(font)));
      return [...document.fonts].filter((face) => face.status === 'loaded').map((face) => `${face.family.replaceAll('"', '')} ${face.weight}`);
    });
    expect(fonts).toEqual(
      expect.arrayContaining(['IBM Plex Sans 400', 'IBM Plex Sans 600', 'IBM Plex Mono 500', 'Bricolage Grotesque 700']),
    );

    const allowed = new Set([new URL(screen.appUrl).origin, new URL(screen.standin.url).origin]);
    const outside = screen.requests.filter((address) => !allowed.has(new URL(address).origin));
    expect(outside).toEqual([]);
    const fontFiles = screen.requests.filter((address) => address.endsWith('.woff2'));
    expect(fontFiles.length).toBeGreaterThanOrEqual(4);
    expect(fontFiles.every((address) => address.startsWith(screen.appUrl))).toBe(true);
  });

  it('fetches the panels only after the first world frame, and then all of them', async () => {
    const page = await screen.open();
    await firstWorldFrame(page);
    const scripts = () => screen.requests.filter((address) => address.endsWith('.js')).map((address) => new URL(address).pathname);
    await poll(() => scripts().some((path) => path.includes('/MissionPanel-'))).toBe(true);

    const loadedBeforeFrame = await page.evaluate((mark) => {
      const frameAt = performance.getEntriesByName(mark)[0].startTime;
      return performance
        .getEntriesByType('resource')
        .filter((entry) => entry.name.endsWith('.js') && entry.startTime < frameAt)
        .map((entry) => new URL(entry.name).pathname.replace(/-[\w-]{8}\.js$/, ''));
    }, FIRST_FRAME);
    expect(loadedBeforeFrame).toContain('/assets/MainScreen');
    // Views, and the code behind them: a Core run's, the desktop notifier's, the microphone's, the
    // panels' states and the missions, the settings page's state, and the panels' Bridge requests.
    const later = ['SettingsPanel', 'MissionPanel', 'SpecialistWindows', 'WorkPanel', 'InboxPanel', 'KnowledgePanel', 'SourcesPanel', 'DialogBox'];
    const behind = ['coreRun', 'desktopNotifications', 'voiceCapture', 'panelStates', 'knowledgeState', 'bridgePanels', 'settingsPanelState'];
    for (const part of [...later, ...behind]) expect(loadedBeforeFrame).not.toContain(`/assets/${part}`);
    await poll(() => [...later, ...behind].filter((part) => !scripts().some((path) => path.includes(`/${part}-`)))).toEqual([]);
  });

  it('sends a message typed before the code that runs it has arrived, once it arrives', async () => {
    const page = await screen.open();
    let release = () => {};
    const arrived = new Promise<void>((resolve) => (release = resolve));
    await page.route(/\/assets\/coreRun-[\w-]+\.js$/, async (route) => {
      await arrived;
      await route.continue();
    });
    await page.reload();
    await page.getByText('● CORE').waitFor();
    screen.standin.control.nextReply('Held answer.');
    await type(page, 'sent early');
    await page.locator('.bubble.user').getByText('sent early').waitFor();
    await firstWorldFrame(page);
    expect(screen.standin.control.runs()).toEqual([]);

    release();
    await poll(() => page.locator('.bubble.assistant').allTextContents()).toEqual(['KestoHeld answer.']);
    expect(screen.standin.control.runs().map((run) => run.input)).toEqual(['sent early']);
  });

  it('shows a view whose code cannot be fetched as its quiet line with "Try again", which then brings it', async () => {
    const page = await screen.open();
    await page.route(/\/assets\/SettingsPanel-[\w-]+\.js$/, (route) => route.abort('internetdisconnected'));
    await page.reload();
    await firstWorldFrame(page);
    await page.getByRole('button', { name: 'Settings' }).click();
    const fallback = page.getByRole('status').filter({ hasText: 'Settings could not be shown' });
    await fallback.waitFor();
    expect(await page.locator('.main-screen .command-bar').count()).toBe(1);

    await page.unroute(/\/assets\/SettingsPanel-[\w-]+\.js$/);
    await fallback.getByRole('button', { name: 'Try again' }).click();
    await page.getByRole('button', { name: 'VOICE' }).waitFor();
    expect(await fallback.count()).toBe(0);
  });
});
