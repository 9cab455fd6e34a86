// Specialist windows against the stand-in: every arrangement with the stand-in's figures, opened
// from its orb and from its team card; dragging, raising and closing; what the windows send.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { poll, shoot as shootQuickly, useMainScreen } from './main-screen-page';
import { FIELD_OF_VIEW_DEGREES, START_DISTANCE } from '../ui/world/camera';
import { PATIENCE_MS } from './page-helpers';

const screen = useMainScreen();

// A large page of blurred glass over software WebGL takes long to capture on a busy machine.
const shoot = (page: Page, name: string) => shootQuickly(page, name, { timeout: 4 * PATIENCE_MS });

// Depth (z) of the built-in specialists' world places; the camera looks from the start distance
// on the z axis, and each label hangs 1.35 units below its orb.
const ORB_DEPTH: Record<string, number> = {
  Finance: -3,
  'Ops · Tandeo': -4,
  'Ops · Plumora': -2,
  Communications: -1.5,
  'Chief of Staff': -6.5,
  Briefing: -6,
};

/** Clicks the orb above a specialist's label, or the label where the chrome covers the orb. */
async function clickOrb(page: Page, name: string) {
  const label = page.locator('.wlabel', { hasText: new RegExp(`^${name}$`) });
  // The orbs drift slowly with the camera; the click follows the measure at once.
  const box = (await label.boundingBox())!;
  const pixelsPerUnit = page.viewportSize()!.height / 2 / ((START_DISTANCE - ORB_DEPTH[name]) * Math.tan((FIELD_OF_VIEW_DEGREES / 2) * (Math.PI / 180)));
  const orb = { x: box.x + box.width / 2, y: box.y + box.height / 2 - 1.35 * pixelsPerUnit };
  const open = await page.evaluate(({ x, y }) => document.elementFromPoint(x, y) instanceof HTMLCanvasElement, orb);
  if (open) await page.mouse.click(orb.x, orb.y);
  else await label.click({ force: true });
}

async function clickTeamCard(page: Page, name: string) {
  await page.getByRole('button', { name: 'Team' }).click();
  await page.locator('.team-card', { has: page.locator('.team-card-title b', { hasText: new RegExp(`^${name}$`) }) }).click();
}

const windowTitles = (page: Page) => page.locator('.fwin-title').allTextContents();
const windowNamed = (page: Page, title: string) =>
  page.locator('.fwin', { has: page.locator('.fwin-title', { hasText: new RegExp(`^${title}$`) }) });
const layerOf = (page: Page, title: string) => windowNamed(page, title).evaluate((w) => Number(w.style.zIndex));

async function tileValue(page: Page, label: string) {
  const tile = page.locator('.fw-tile', { has: page.locator('.fw-tile-label', { hasText: new RegExp(`^${label}$`) }) });
  return tile.first().locator('.fw-tile-value').textContent();
}

/** Waits until every window has made its entrance, so a screenshot shows them in place. */
async function settled(page: Page, count: number) {
  await poll(() => page.locator('.fwin.in').count()).toBe(count);
  // Software rendering of blurred glass can take a second per frame on a busy machine.
  await page.waitForFunction(() => document.getAnimations().every((animation) => animation.playState !== 'running'), null, {
    timeout: 4 * PATIENCE_MS,
  });
}

async function openFinance(page: Page) {
  await page.locator('.kpi-cell', { hasText: 'Revenue today' }).click();
  await settled(page, 4);
}

const ARRANGEMENTS: { name: string; titles: string[]; figure: [string, string] }[] = [
  {
    name: 'Finance',
    titles: ['Finance · overview', 'Revenue sources', 'Chat · Finance', 'Work · Finance'],
    figure: ['Revenue today', '€509▲ 12.5%'],
  },
  {
    name: 'Ops · Tandeo',
    titles: ['Status · Tandeo', 'Systems & sources', 'Chat · Ops · Tandeo', 'Today · Tandeo'],
    figure: ['Agencies', '37'],
  },
  { name: 'Ops · Plumora', titles: ['Ops · Plumora', 'Chat · Ops · Plumora'], figure: ['Server', '—'] },
  {
    name: 'Communications',
    titles: ['Chat · Communications', 'Mailroom', 'Calendar', 'Actions'],
    figure: ['Unread', '7'],
  },
  { name: 'Chief of Staff', titles: ['Team', 'What matters now', 'Chat · Chief of Staff'], figure: ['Team', '0/7'] },
  { name: 'Briefing', titles: ['Chat · Briefing', 'Latest briefing', 'Status', 'Actions'], figure: ['Status', 'ON'] },
];

describe('arrangements', () => {
  // The KPI strip covers the orbs of the Chief of Staff and the Briefing, so their labels take the click.
  // At 1000 × 700 the orbs at the screen's edges lie under the rail, so the team cards open them there.
  for (const [width, height, open] of [
    [1440, 900, clickOrb],
    [1000, 700, clickTeamCard],
  ] as const) {
    it(`opens every specialist with the stand-in's figures at ${width}×${height}`, async () => {
      const page = await screen.open();
      await page.setViewportSize({ width, height });
      await poll(() => page.locator('.kpi-value').first().textContent()).not.toBe('—');
      for (const { name, titles, figure } of ARRANGEMENTS) {
        await open(page, name);
        await poll(() => windowTitles(page)).toEqual(titles);
        expect(await tileValue(page, figure[0])).toBe(figure[1]);
        await settled(page, titles.length);
        await shoot(page, `windows-${name.replace(/\W+/g, '-').toLowerCase()}-${width}`);
        await page.keyboard.press('Escape');
        await poll(() => page.locator('.fwin').count()).toBe(0);
      }
      await clickTeamCard(page, 'Plumora Growth');
      await poll(() => windowTitles(page)).toEqual(['Plumora Growth · mission', 'Activity', 'Chat · Plumora Growth']);
      await settled(page, 3);
      await shoot(page, `windows-custom-${width}`);
    }, 300_000);
  }
});

describe('moving and closing', () => {
  it('drags a window by its title bar, raises a pressed one, and keeps both across a redraw', async () => {
    const page = await screen.open();
    await openFinance(page);
    const overview = windowNamed(page, 'Finance · overview');
    const before = (await overview.boundingBox())!;
    const bar = (await overview.locator('.fwin-bar').boundingBox())!;
    await page.mouse.move(bar.x + 60, bar.y + 10);
    await page.mouse.down();
    await page.mouse.move(bar.x + 160, bar.y + 60, { steps: 4 });
    await page.mouse.move(bar.x + 260, bar.y + 90, { steps: 4 });
    await page.mouse.up();
    const after = (await overview.boundingBox())!;
    expect([after.x - before.x, after.y - before.y]).toEqual([200, 80]);

    const layers = await page.locator('.fwin').evaluateAll((all) => all.map((w) => Number(w.style.zIndex)));
    expect(layers).toEqual([46, 43, 44, 45]);
    await windowNamed(page, 'Revenue sources').locator('.fw-section').first().click();
    expect(await layerOf(page, 'Revenue sources')).toBe(47);

    // A redraw of the same specialist keeps the window where it was dragged.
    await page.setViewportSize({ width: 1000, height: 700 });
    await poll(() => overview.evaluate((w) => w.getBoundingClientRect().width)).toBe(510);
    expect((await overview.boundingBox())!.x).toBe(after.x);
  }, 180_000);

  it('closes every window and the open panel with any window\'s ✕, and every window with Escape', async () => {
    const page = await screen.open();
    await openFinance(page);
    await page.getByRole('button', { name: 'Settings' }).click();
    const settings = page.locator('section.settings-page');
    await settings.waitFor();
    expect(await page.locator('.fwin').count()).toBe(4);
    await windowNamed(page, 'Chat · Finance').getByRole('button', { name: 'Close' }).click();
    expect(await page.locator('.fwin').count()).toBe(0);
    expect(await settings.count()).toBe(0);

    await openFinance(page);
    await page.keyboard.press('Escape');
    expect(await page.locator('.fwin').count()).toBe(0);
  }, 180_000);
});

describe('layers', () => {
  it('keeps pressed windows under the add-source form however often they were pressed', async () => {
    const { control } = screen.standin;
    control.data.sources = control.data.sources.filter((source) => !/plumora/i.test(source.id + source.business));
    const page = await screen.open();
    await clickTeamCard(page, 'Ops · Plumora');
    await settled(page, 2);
    const title = windowNamed(page, 'Ops · Plumora').locator('.fwin-title');
    for (let press = 0; press < 12; press++) await title.click();
    expect(await layerOf(page, 'Ops · Plumora')).toBe(55);
    await page.getByRole('button', { name: '+ Add source' }).click();
    const form = page.getByRole('dialog', { name: 'Add a source' });
    const box = (await form.boundingBox())!;
    const onTop = await page.evaluate(
      ({ x, y }) => document.elementFromPoint(x, y)?.closest('.src-form') !== null,
      { x: box.x + box.width / 2, y: box.y + box.height / 2 },
    );
    expect(onTop).toBe(true);
    await shoot(page, 'windows-under-add-source');
  }, 180_000);
});

describe('what the windows send', () => {
  it('a quick action sends its prompt in the chat layer; the specialist chat sends its text addressed', async () => {
    const page = await screen.open();
    await openFinance(page);
    screen.standin.control.nextReply('Revenue is up.');
    await windowNamed(page, 'Work · Finance').getByRole('button', { name: /How are we doing\?/ }).click();
    await page.locator('.chat-backdrop .bubble.assistant', { hasText: 'Revenue is up.' }).waitFor();
    expect(screen.standin.control.runs().map((run) => run.input)).toEqual([
      'How are we doing financially? Compare today and this month with previous periods.',
    ]);
    // Escape closes the chat layer only; the windows under it stay.
    await page.keyboard.press('Escape');
    await page.locator('.chat-backdrop').waitFor({ state: 'detached' });
    await settled(page, 4);

    screen.standin.control.nextReply('Payouts look fine.');
    const chat = windowNamed(page, 'Chat · Finance');
    await chat.getByPlaceholder('Ask Finance anything…').fill('  any late payouts?  ');
    await chat.getByPlaceholder('Ask Finance anything…').press('Enter');
    await chat.locator('.bubble.assistant', { hasText: 'Payouts look fine.' }).waitFor();
    expect(screen.standin.control.runs().at(-1)?.input).toBe('[To the Finance specialist] any late payouts?');
    expect(await chat.getByPlaceholder('Ask Finance anything…').inputValue()).toBe('');
    expect(await page.locator('.chat-backdrop').count()).toBe(0);
    await shoot(page, 'windows-finance-chat');
  }, 180_000);

  it('runs, pauses and resumes an automation at the stand-in', async () => {
    const page = await screen.open();
    await openFinance(page);
    const work = windowNamed(page, 'Work · Finance');
    const weekly = work.locator('.fw-auto', { hasText: 'Weekly revenue report' });
    await weekly.getByRole('button', { name: 'Run now' }).click();
    await screen.standin.control.waitForRequest({ method: 'POST', path: '/cron/weekly-report/run' }, PATIENCE_MS);
    // The run's line shows on the main screen, just above the voice bar, whatever is open.
    const notice = page.getByRole('status').locator('.notice');
    await notice.getByText('▶ Weekly revenue report started').waitFor();
    const [line, bar] = [(await notice.boundingBox())!, (await page.locator('.voice-bar').boundingBox())!];
    expect(line.y + line.height).toBeLessThanOrEqual(bar.y);
    expect(Math.abs(line.x + line.width / 2 - (bar.x + bar.width / 2))).toBeLessThan(2);

    await weekly.getByRole('switch', { name: 'Pause' }).click();
    await screen.standin.control.waitForRequest({ method: 'POST', path: '/cron/weekly-report/pause' }, PATIENCE_MS);
    // The fresh state shows it paused: no run button, the switch offers to resume.
    await weekly.getByRole('switch', { name: 'Resume' }).waitFor();
    await notice.getByText('⏸ Weekly revenue report paused').waitFor();
    expect(await weekly.getByRole('button', { name: 'Run now' }).count()).toBe(0);
    expect(screen.standin.control.requests({ method: 'GET', path: '/state' }).at(-1)?.query).toEqual({ refresh: '1' });

    await weekly.getByRole('switch', { name: 'Resume' }).click();
    await weekly.getByRole('switch', { name: 'Pause' }).waitFor();
    await notice.getByText('▶ Weekly revenue report resumed').waitFor();
    expect(screen.standin.control.data.automations.find((a) => a.id === 'weekly-report')?.enabled).toBe(true);
  }, 180_000);
});
