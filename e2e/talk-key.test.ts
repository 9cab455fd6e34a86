// The global talk key against the stand-in, with the host's side played by the page's test host:
// the voice tab's row, and the host's presses running push-to-talk once each.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { poll, recordChunks, shoot, TRANSCRIPT, useMainScreen } from './main-screen-page';
import type { TestHost } from './page-helpers';

const screen = useMainScreen();

declare global {
  interface Window {
    testHost: TestHost;
  }
}

const talkKeyCalls = (page: Page) =>
  page.evaluate(() => window.testHost.calls.filter(([name]) => name === 'set_talk_key').map(([, args]) => args));
const emit = (page: Page, event: string) => page.evaluate((name) => window.testHost.emit(name), event);
const runs = () => screen.standin.control.runs().map((run) => run.input);

describe('talk from anywhere', () => {
  it('is switched on in the voice tab, grabs again at the next start, and shows keys another program holds', async () => {
    const page = await screen.open();
    await page.getByRole('button', { name: 'Settings' }).click();
    await page.getByRole('button', { name: 'VOICE' }).click();
    const row = page.locator('.settings-row', { hasText: 'Talk from anywhere' });
    expect(await row.locator('.settings-state').textContent()).toBe('OFF');
    expect(await talkKeyCalls(page)).toEqual([]);

    await row.getByRole('switch').click();
    await poll(() => talkKeyCalls(page)).toEqual([{ combination: 'Ctrl+Alt+Space' }]);
    expect(await row.locator('.settings-state').textContent()).toBe('ON');
    await shoot(page, 'talk-key-on');

    await page.evaluate(() => window.testHost.taken.push('Ctrl+Alt+T'));
    await row.getByRole('button', { name: 'Keys to hold' }).click();
    await page.keyboard.press('Control+Alt+KeyT');
    await row.getByRole('alert').filter({ hasText: 'Ctrl+Alt+T is taken by another program' }).waitFor();
    expect(await row.getByRole('button', { name: 'Keys to hold' }).textContent()).toBe('Ctrl+Alt+T');
    await shoot(page, 'talk-key-taken');

    await page.reload();
    await page.getByText('● CORE').waitFor();
    await poll(() => talkKeyCalls(page)).toEqual([{ combination: 'Ctrl+Alt+T' }]);
  });

  it("runs push-to-talk once per press of the host's key, also when the page sees the keys too", async () => {
    const page = await screen.open({ talkKey: { on: true, combination: 'Ctrl+Alt+Space' } });
    await poll(() => talkKeyCalls(page)).toEqual([{ combination: 'Ctrl+Alt+Space' }]);
    // Talk mode listens to Space; the window has the focus, so the page sees the combination.
    await page.keyboard.press('Control+j');
    await page.getByText('Hold space and talk · Esc closes').waitFor();

    for (const press of [1, 2]) {
      await emit(page, 'talk:down');
      await page.keyboard.down('Control');
      await page.keyboard.down('Alt');
      await page.keyboard.down('Space');
      await emit(page, 'talk:down');
      await page.locator('.mic-btn.recording').waitFor();
      await recordChunks(page, 4);
      await emit(page, 'talk:up');
      await page.keyboard.up('Space');
      await page.keyboard.up('Alt');
      await page.keyboard.up('Control');
      await poll(runs).toEqual(Array(press).fill(TRANSCRIPT));
      await page.getByText('Hold space and talk · Esc closes').waitFor();
    }
    // Nothing is left to send: a second hold counted from the page's keys would upload by now.
    await page.waitForTimeout(1000);
    expect(runs()).toHaveLength(2);
    expect(await page.locator('.mic-btn.recording').count()).toBe(0);
  });
});
