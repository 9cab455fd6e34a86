// The work tab against the stand-in: today's river, the gauges and goals, and acting on goals and
// automations as a user does.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { chatInput, poll, shoot, useMainScreen } from './main-screen-page';

const screen = useMainScreen();

async function openWork(page: Page) {
  await page.getByRole('button', { name: 'Work' }).click();
  const panel = page.getByRole('region', { name: 'Work' });
  await panel.getByText('This week').waitFor();
  return panel;
}

const requestPaths = (method: string, path: RegExp) =>
  screen.standin.control.requests({ method, path }).map((request) => request.path);

describe('work tab', () => {
  it('shows today on the river, the gauges and the goals from the Bridge', async () => {
    const page = await screen.open();
    const panel = await openWork(page);

    const cards = panel.locator('.river-card');
    expect(await cards.locator('b').allTextContents()).toEqual([
      'Morning briefing',
      'Inbox monitor',
      'Payout watch',
      'Competitor scan',
      'All quiet',
      'Inbox monitor',
      'Morning briefing',
    ]);
    const subs = await cards.locator('p').allTextContents();
    expect(subs[0]).toMatch(/^ ?Good morning, Dorin.*…$/s);
    expect(subs.slice(1, 5)).toEqual([
      'Ran — no alert needed.',
      'business_sql: connection refused',
      'Running.',
      'Kesto is listening — say the word.',
    ]);
    expect(await cards.locator('.river-status').allTextContents()).toEqual([
      'COMPLETED ✓',
      'COMPLETED ✓',
      'FAILED',
      'RUNNING',
      '● LIVE',
      'SCHEDULED',
      'SCHEDULED',
    ]);
    expect(await panel.locator('.river-time').first().textContent()).toBe('08:00');

    const gauge = (caption: string) => panel.locator('.work-gauge', { hasText: caption }).locator('b').textContent();
    expect([await gauge('RUNS TODAY'), await gauge('SUCCESS %'), await gauge('AWAITING')]).toEqual(['3', '75', '2']);
    expect(await panel.locator('.work-foot > span').first().textContent()).toBe('This week 9 runs · 75% succeeded');

    const goals = panel.getByRole('region', { name: 'Goals' });
    expect(await goals.locator('h3').textContent()).toBe('◎ GOALS · 1 ACTIVE');
    expect(await goals.locator('.goal-state').allTextContents()).toEqual(['● running · turn 6/20', '⏸ paused']);
  });

  // Resizing a software-rendered world twice takes long on a busy machine.
  it('looks right at 1440×900 and 1000×700, and closes only on a click on the plane', { timeout: 120_000 }, async () => {
    const page = await screen.open();
    await page.setViewportSize({ width: 1440, height: 900 });
    const panel = await openWork(page);
    // Shows the rings and cards where their entrances end.
    await shoot(page, 'work-1440', { animations: 'disabled' });
    await page.setViewportSize({ width: 1000, height: 700 });
    await shoot(page, 'work-1000', { animations: 'disabled' });

    await panel.locator('.work-gauge').first().click();
    await panel.locator('.river-card').first().click();
    expect(await panel.count()).toBe(1);
    await page.mouse.click(642, 300);
    expect(await panel.count()).toBe(0);
  });

  it('runs an automation now, switches one off, and sets a goal', async () => {
    const page = await screen.open();
    const panel = await openWork(page);
    const { control } = screen.standin;

    await panel.getByRole('button', { name: 'Run Morning briefing now' }).click();
    await panel.getByText('▶ Morning briefing started').waitFor();
    expect(requestPaths('POST', /^\/cron\//)).toEqual(['/cron/morning-briefing/run']);

    const weekly = panel.getByRole('switch', { name: 'Weekly revenue report' });
    expect(await weekly.getAttribute('aria-checked')).toBe('true');
    await weekly.click();
    await poll(() => weekly.getAttribute('aria-checked')).toBe('false');
    expect(requestPaths('POST', /^\/cron\//)).toEqual(['/cron/morning-briefing/run', '/cron/weekly-report/pause']);
    expect(control.requests({ method: 'GET', path: '/state' }).at(-1)?.query).toEqual({ refresh: '1' });

    await panel.getByRole('button', { name: 'SET A GOAL' }).click();
    const dialog = page.getByRole('dialog', { name: 'Set a goal' });
    await dialog.getByText('Kesto keeps working on it, turn after turn, until it is done.').waitFor();
    await dialog.getByPlaceholder('e.g. clean up the test data in Tandeo').fill('  Tidy the test data  ');
    await dialog.getByRole('button', { name: 'Start' }).click();
    await panel.getByText('◎ Goal started: Tidy the test data — up to 20 turns.').waitFor();
    expect(control.requests({ method: 'POST', path: '/goals' }).map((request) => request.body)).toEqual([{ text: 'Tidy the test data' }]);
  });

  it('pauses everything after asking, and resumes everything at once', async () => {
    const page = await screen.open();
    const panel = await openWork(page);
    await panel.getByRole('button', { name: '⏸ PAUSE EVERYTHING' }).click();
    const dialog = page.getByRole('dialog', { name: 'Pause all 3 automations?' });
    await dialog.getByRole('button', { name: 'Pause all' }).click();
    await panel.getByRole('button', { name: '▶ RESUME EVERYTHING' }).waitFor();
    expect(requestPaths('POST', /^\/cron\//)).toEqual([
      '/cron/morning-briefing/pause',
      '/cron/inbox-monitor/pause',
      '/cron/weekly-report/pause',
    ]);
    expect(await panel.getByRole('switch', { checked: true }).count()).toBe(0);

    await panel.getByRole('button', { name: '▶ RESUME EVERYTHING' }).click();
    await panel.getByRole('button', { name: '⏸ PAUSE EVERYTHING' }).waitFor();
    expect(await page.getByRole('dialog').count()).toBe(0);
    expect(requestPaths('POST', /\/resume$/)).toEqual([
      '/cron/morning-briefing/resume',
      '/cron/inbox-monitor/resume',
      '/cron/weekly-report/resume',
      '/cron/payout-watch/resume',
    ]);
    expect(await panel.getByRole('switch', { checked: false }).count()).toBe(0);
  });

  it('prepares the chat for a new automation without sending it', async () => {
    const page = await screen.open();
    const panel = await openWork(page);
    await panel.getByRole('button', { name: '＋ NEW AUTOMATION IN PLAIN LANGUAGE' }).click();
    expect(await panel.count()).toBe(0);
    expect(await chatInput(page).inputValue()).toBe('Create an automation that ');
    await poll(() => page.evaluate(() => document.activeElement?.className)).toBe('chat-input');
    expect(screen.standin.control.runs()).toEqual([]);
  });
});
