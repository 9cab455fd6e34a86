// Every screen and panel against services that stop answering, crawl, break off, fail, answer
// nonsense or restart: no screen stays waiting past its deadline plus a second, no script error
// reaches the page, no record is lost or overwritten, and each screen works again once the fault
// is cleared. Prints the table of faults × screens.
import { afterAll, describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import type { Fault } from '../standin/server';
import { chatInput, type, useMainScreen } from './main-screen-page';
import { PATIENCE_MS, screenshotsIn } from './page-helpers';

const DEADLINE_MS = 2000;
// The screen's deadline plus a second, plus what a busy machine adds before the page shows the
// change and the driver sees it (up to three seconds here with software WebGL drawing meanwhile).
// A screen without a deadline would still be waiting at the product's 15 s or forever.
const DRIVER_MS = 3000;
const FROZEN_AFTER_MS = DEADLINE_MS + 1000 + DRIVER_MS;
const RESTART_DOWN_MS = 8000;

const screen = useMainScreen();
const shoot = screenshotsIn('service-faults');

/** Shorter deadlines while the fault lasts, so a case waits seconds rather than the product's quarter
 * minute; the page starts and recovers with its own, so a busy machine cannot fail it there. */
async function shortenDeadlines(page: Page, deadlines: Record<string, number> | undefined) {
  await page.evaluate((value) => Object.assign(window, { kestoDeadlines: value }), deadlines);
}

interface ScreenCase {
  name: string;
  /** Does what makes the screen ask the services. */
  visit(page: Page): Promise<void>;
  /** Shown once the screen has its answer or says what failed. */
  settled(page: Page): Locator;
  /** Whether what settled it is a failure text (else the screen's content). */
  failed(page: Page): Promise<boolean>;
  /** Visits again after the fault and resolves once the content is back and no failure shows;
   * none where the screen cannot be visited again without a restart. */
  recovers?(page: Page): Promise<void>;
  leave(page: Page): Promise<void>;
}

const escape = (page: Page) => page.keyboard.press('Escape');
const visible = async (locator: Locator) => (await locator.count()) > 0 && (await locator.first().isVisible());
const railButton = (page: Page, name: string) => page.getByRole('button', { name, exact: true }).click();

const failureTexts = {
  notice: (page: Page) => page.locator('.notice-line .notice-text'),
  work: (page: Page) => page.locator('.work-status').filter({ hasText: '⚠ Could not load' }),
  sources: (page: Page) => page.locator('.src-foot').getByText('⚠ The catalog could not be loaded', { exact: false }),
  knowledge: (page: Page) => page.getByText('⚠ Memories could not be loaded', { exact: false }),
  operator: (page: Page) => page.locator('.mc-notice'),
  rules: (page: Page) => page.getByText('⚠ The rules could not be loaded', { exact: false }),
};

/** The main screen reads the state again when the window gets the focus. */
async function pollByFocus(page: Page) {
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
}

interface PanelCase {
  name: string;
  /** The rail's button that opens the panel, and the panel's tab to show where it has tabs. */
  rail: string;
  tab?: string;
  content(page: Page): Locator;
  failure(page: Page): Locator;
}

/** A panel shows its content or says what failed; opened again after the fault, its content is back and the failure gone. */
function panelCase({ name, rail, tab, content, failure }: PanelCase): ScreenCase {
  const open = async (page: Page) => {
    await railButton(page, rail);
    if (tab) await page.getByRole('button', { name: tab }).click();
  };
  return {
    name,
    visit: open,
    settled: (page) => content(page).or(failure(page)),
    failed: (page) => visible(failure(page)),
    async recovers(page) {
      await open(page);
      await content(page).waitFor({ timeout: PATIENCE_MS });
      await failure(page).first().waitFor({ state: 'detached', timeout: PATIENCE_MS });
      await escape(page);
    },
    leave: escape,
  };
}

const panels: PanelCase[] = [
  { name: 'work tab', rail: 'Work', content: (page) => page.getByText('This week'), failure: failureTexts.work },
  {
    name: 'sources',
    rail: 'Sources',
    content: (page) => page.locator('.src-foot').getByText('integrations', { exact: false }),
    failure: failureTexts.sources,
  },
  { name: 'knowledge', rail: 'Knowledge', content: (page) => page.getByText('▪ people.accountant'), failure: failureTexts.knowledge },
  {
    name: 'operator',
    rail: 'Operator',
    content: (page) => page.locator('.mc-list').getByText('Investor update May'),
    failure: failureTexts.operator,
  },
  {
    name: 'settings rules',
    rail: 'Settings',
    tab: 'PERMISSIONS',
    content: (page) => page.locator('.settings-chip').first(),
    failure: failureTexts.rules,
  },
];

const screens: ScreenCase[] = [
  {
    name: 'onboarding finish',
    async visit(page) {
      await page.getByRole('button', { name: 'Skip' }).click();
    },
    settled: (page) => page.locator('body:not(:has([role=dialog][aria-label="Welcome"]))'),
    failed: (page) => visible(failureTexts.notice(page).filter({ hasText: 'The profile was not saved' })),
    // The walk comes back at the next start when its write failed; nothing to visit again here.
    leave: async () => {},
  },
  {
    name: 'state poll',
    visit: pollByFocus,
    // The notice line may still say why onboarding's write failed; the poll's own failure replaces it.
    settled: (page) => failureTexts.notice(page).filter({ hasNotText: 'The profile was not saved' }),
    failed: (page) => visible(failureTexts.notice(page).filter({ hasNotText: 'The profile was not saved' })),
    async recovers(page) {
      // A new approval at the Bridge shows on the rail's badge only through a state read after the fault.
      const { approvals } = screen.standin.control.data;
      approvals.push({ id: 'back', description: 'Send the report?', via: 'telegram' });
      await pollByFocus(page);
      await page.locator('.rail-badge').filter({ hasText: String(approvals.length) }).waitFor({ timeout: PATIENCE_MS });
      await page.getByText('● CORE').waitFor();
    },
    leave: async () => {},
  },
  {
    name: 'chat',
    async visit(page) {
      screen.standin.control.nextReply('Fine.');
      await type(page, 'How are we doing?');
    },
    settled: (page) => page.locator('.bubble.assistant').first(),
    failed: async (page) => !(await page.locator('.bubble.assistant').first().textContent())?.includes('Fine'),
    async recovers(page) {
      // A run the fault kept from starting left its queued reply for this one.
      screen.standin.control.nextReply('Fine.');
      if (!(await visible(chatInput(page)))) await page.locator('.command-bar').click();
      const replies = page.locator('.bubble.assistant');
      await replies.first().waitFor();
      const before = await replies.count();
      await chatInput(page).fill('Are you back?');
      await chatInput(page).press('Enter');
      await replies.nth(before).filter({ hasText: 'Fine.' }).waitFor({ timeout: PATIENCE_MS });
      await escape(page);
    },
    leave: escape,
  },
  ...panels.map(panelCase),
];

interface FaultCase {
  name: string;
  start(): void;
  clear(): Promise<void>;
}

function lasting(fault: Fault): FaultCase {
  return {
    name: fault.kind,
    start: () => screen.standin.control.setFault(fault),
    clear: async () => screen.standin.control.clearFault(),
  };
}

function restart(): FaultCase {
  let back = Promise.resolve();
  return {
    name: 'restart',
    start: () => {
      back = screen.standin.control.restart(RESTART_DOWN_MS);
    },
    clear: () => back,
  };
}

const faults: FaultCase[] = [
  lasting({ kind: 'hang' }),
  lasting({ kind: 'slow', byteDelayMs: 10 }),
  lasting({ kind: 'drop' }),
  lasting({ kind: 'error' }),
  lasting({ kind: 'garbage' }),
  restart(),
];

/** Per fault, per screen: how long until it settled and how. */
const table = new Map<string, Map<string, string>>();

afterAll(() => {
  const names = screens.map((entry) => entry.name);
  const widths = names.map((name) => Math.max(name.length, 16));
  const row = (first: string, cells: string[]) =>
    `| ${first.padEnd(8)} | ${cells.map((cell, i) => cell.padEnd(widths[i])).join(' | ')} |`;
  const lines = [
    row('fault', names),
    row('---', widths.map((width) => '-'.repeat(width))),
    ...faults.map((fault) => row(fault.name, names.map((name) => table.get(fault.name)?.get(name) ?? 'not run'))),
  ];
  console.log(
    `Faults × screens (deadline ${DEADLINE_MS} ms; seconds until the screen settled, on a failure text ⚠ or ` +
      `its content ✓; ↺ recovered once cleared, – not visited again)\n${lines.join('\n')}`,
  );
});

/** What the user keeps: the missions and the profile at the Bridge, and the page's settings. */
async function keptRecords(page: Page) {
  const { data } = screen.standin.control;
  const { onboarded: _onboarded, ...profile } = data.appConfig;
  return {
    missions: JSON.stringify(data.missions),
    profile: JSON.stringify(profile),
    settings: await page.evaluate(() => localStorage.getItem('kesto.settings.v1')),
  };
}

describe('services that stop answering', () => {
  it.each(faults)('$name: every screen settles by its deadline, keeps every record and recovers', { timeout: 240_000 }, async (fault) => {
    screen.standin.control.data.appConfig.onboarded = false;
    const page = await screen.open();
    await page.getByRole('dialog', { name: 'Welcome' }).waitFor();
    await page.getByRole('button', { name: 'Continue' }).click();
    await page.getByRole('button', { name: 'Continue' }).click();
    const before = await keptRecords(page);
    const outcomes = new Map<string, string>();
    table.set(fault.name, outcomes);

    await shortenDeadlines(page, { requestMs: DEADLINE_MS, streamIdleMs: DEADLINE_MS });
    fault.start();
    const slowest: Array<[string, number]> = [];
    for (const entry of screens) {
      const visited = Date.now();
      await entry.visit(page);
      await entry.settled(page).first().waitFor({ timeout: FROZEN_AFTER_MS + PATIENCE_MS }).catch(() => undefined);
      // Counted from the screen's first request, so the driver's clicks and typing are not.
      const asked = screen.standin.control.requests().find((request) => request.at >= visited)?.at ?? visited;
      const ms = Date.now() - asked;
      const settled = ms <= FROZEN_AFTER_MS + PATIENCE_MS && (await entry.settled(page).count()) > 0;
      outcomes.set(entry.name, settled ? `${(ms / 1000).toFixed(1)} s ${(await entry.failed(page)) ? '⚠' : '✓'}` : 'FROZEN');
      slowest.push([entry.name, settled ? ms : Infinity]);
      if (fault.name === 'hang') await shoot(page, `hang-${entry.name.replace(/ /g, '-')}`);
      await entry.leave(page);
    }
    await fault.clear();
    await shortenDeadlines(page, undefined);

    for (const entry of screens) {
      await entry.recovers?.(page);
      outcomes.set(entry.name, `${outcomes.get(entry.name)} ${entry.recovers ? '↺' : '–'}`);
    }

    expect(slowest.filter(([, ms]) => ms > FROZEN_AFTER_MS)).toEqual([]);
    expect(screen.pageErrors).toEqual([]);
    const after = await keptRecords(page);
    expect({ ...after, settings: '' }).toEqual({ ...before, settings: '' });
    // Finishing onboarding writes the whole record: every member held before keeps its value.
    expect(JSON.parse(after.settings ?? '{}')).toMatchObject(JSON.parse(before.settings ?? '{}'));
  });
});
