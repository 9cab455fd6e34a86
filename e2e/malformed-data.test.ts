// The main screen against a Bridge whose state and profile are malformed: members of the wrong
// kind, nulls inside lists, lists replaced by objects, huge numbers and empty texts. Every view
// must still draw with its fallbacks, and no script error may reach the page.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import type { BridgeData } from '../standin/sampleData';
import { poll, shoot, useMainScreen } from './main-screen-page';

const screen = useMainScreen();

/** Replacements for members of the stand-in's data, of any shape the real Bridge might send. */
type Malformed = Partial<Record<keyof BridgeData, unknown>>;

interface Case {
  name: string;
  data: Malformed;
  /** The four KPI values: revenue today, month, mail, awaiting. */
  kpis: string[];
  /** The specialist orbs' labels that are not built in, when one is expected. */
  customLabel?: string;
  /** A profile that cannot be read counts as not onboarded, so the welcome sheet opens. */
  welcome?: boolean;
  /** The company pill, when the profile names one. */
  company?: string;
}

const CASES: Case[] = [
  {
    name: 'wrong kinds',
    data: {
      dashboard: { tandeo: 'up', trend: 12, mail: 'none', calendar: { summary: 'x' }, alerts: 7, briefing: ['# hi'] },
      appConfig: { assistantName: 1, userName: 2, company: 7, mode: 3, onboarded: true, specialists: 'all' },
      approvals: 'two',
      sources: 5,
      automations: 'daily',
      specialists: 'seo',
      rules: 42,
      connectors: true,
      memories: 'remember',
      documents: [{ name: 5, kind: null, size: 'big' }],
      runs: 'yesterday',
      goals: { goal: 'grow' },
    },
    kpis: ['€0.00', '—', '0', '0'],
  },
  {
    name: 'nulls inside lists',
    data: {
      dashboard: {
        tandeo: { today: { current: { stars_eur_estimate: 10, payment_requests_eur: null } }, month: null, week: { change_pct: { stars: null } } },
        trend: [null, { eur: 5 }],
        mail: [null, { account: 'ana@tolv.nl', unread: 2, items: [null, { from: null, subject: 'Hi' }] }],
        calendar: [null],
        alerts: [null, { tone: 'bad', text: 'Disk full' }],
        briefing: null,
      },
      appConfig: { onboarded: true, specialists: { financien: null } },
      approvals: [null, { id: 'a' }],
      sources: [null, { id: 'shop', name: 'Shop', type: 'api', status: 'ok', detail: null }],
      automations: [null, { id: 'a1', name: 'Digest', schedule: null, enabled: null, next_run: null }],
      specialists: [null, { id: 'seo', name: 'SEO', desc: null, palette: [null, '#112233'] }],
      rules: [null, 'git push*'],
      connectors: [null, { name: 'github', description: null, installed: null, needs: [null] }],
      memories: [null, { key: 'k', text: null }],
      runs: [null, { name: null, status: 'failed', start: null, dur: null, error: null }],
      goals: [null, { goal: null, status: 'active', turns_used: null, max_turns: null }],
    },
    kpis: ['€10.00', '—', '2', '1'],
    customLabel: 'SEO',
  },
  {
    name: 'lists replaced by objects',
    data: {
      dashboard: { tandeo: [{ today: {} }], trend: { eur: 1 }, mail: { account: 'a@x', unread: 3 }, calendar: {}, alerts: { text: 'x' }, briefing: [] },
      appConfig: [{ onboarded: true }],
      approvals: { a: {} },
      sources: { id: 'shop' },
      automations: { 0: { id: 'a1' } },
      specialists: { seo: { id: 'seo' } },
      rules: { 0: 'x' },
      connectors: { github: {} },
      memories: { k: 'v' },
      runs: { 0: { name: 'digest' } },
      goals: { active: true },
    },
    kpis: ['€0.00', '—', '0', '0'],
    welcome: true,
  },
  {
    name: 'huge numbers',
    data: {
      dashboard: {
        tandeo: {
          today: { current: { stars_eur_estimate: 1e308, payment_requests_eur: 12.5, stars: 1e21 } },
          month: { current: { stars_eur_estimate: Number.MAX_SAFE_INTEGER } },
          week: { change_pct: { stars: 1e300 } },
        },
        trend: [{ eur: 1e308 }, { eur: -1e308 }],
        mail: [{ account: 'a@x', unread: 1e20 }, { account: 'b@x', unread: 3 }],
      },
      appConfig: { onboarded: true, company: 'x'.repeat(200) },
      approvals: [],
      documents: [{ name: 'big.pdf', kind: 'pdf', size: 1e300, content: Buffer.from('') }],
      goals: [{ goal: 'grow', status: 'active', turns_used: 1e300, max_turns: 2 ** 60 }],
    },
    kpis: ['€12.50', '€9,007,199,254,740,991', '3', '0'],
    company: 'X'.repeat(200),
  },
  {
    name: 'empty texts',
    data: {
      dashboard: {
        mail: [{ account: '', unread: 1, items: [{ from: '', subject: '', date: '' }] }],
        alerts: [{ tone: '', text: '' }],
        briefing: { text: '', modified: '' },
      },
      appConfig: { assistantName: '', userName: '', company: '', mode: '', onboarded: true },
      approvals: [],
      sources: [{ id: '', name: '', type: '', status: '', detail: '' }],
      automations: [{ id: 'a1', name: '', schedule: '', enabled: true, next_run: '' }],
      specialists: [{ id: 'seo', name: '', desc: '', palette: [] }],
      rules: [''],
      connectors: [{ name: '', description: '', installed: false, needs: [] }],
      memories: [{ key: '', text: '' }],
      runs: [{ name: '', status: '', start: '', dur: 0, error: '' }],
      goals: [{ goal: '', status: '', turns_used: 0, max_turns: 0 }],
    },
    kpis: ['€0.00', '—', '1', '0'],
    customLabel: 'seo',
  },
];

/** The KPI values without the small emphasis after them. */
const kpiValues = (page: Page) =>
  page.locator('.kpi-value').evaluateAll((values) => values.map((value) => value.firstChild?.textContent ?? ''));

/** Opens each panel from the rail (and the parts of it that draw lists), then closes it again. */
async function visitPanels(page: Page) {
  const panels: Array<[string, string, (() => Promise<void>)?]> = [
    ['Team', '.team-overlay'],
    ['Work', '.work-panel'],
    ['Sources', '.panel-sheet'],
    ['Knowledge', '.panel-sheet'],
    ['Inbox', '.panel-sheet', () => page.locator('.inbox-channel', { hasText: 'Telegram' }).click()],
    ['Settings', '.settings-page', () => page.getByRole('button', { name: 'PERMISSIONS' }).click()],
  ];
  for (const [name, root, inside] of panels) {
    const button = page.getByRole('button', { name, exact: true });
    await button.click();
    await page.locator(root).waitFor();
    await inside?.();
    await button.click();
    await page.locator(root).waitFor({ state: 'detached' });
  }
}

/** Opens the windows of each specialist that draws the Bridge's state, by its orb's label. */
async function visitWindows(page: Page, names: string[]) {
  for (const name of names) {
    await page.locator('.wlabel', { hasText: new RegExp(`^${name}$`) }).dispatchEvent('click');
    await page.locator('.fwin').first().waitFor();
    await page.keyboard.press('Escape');
    await page.locator('.fwin').first().waitFor({ state: 'detached' });
  }
}

const STATE_READERS = ['Finance', 'Ops · Tandeo', 'Communications', 'Chief of Staff', 'Briefing'];

describe('a malformed Bridge', () => {
  // Each case opens every panel on software graphics, which takes a while on a busy machine.
  it.each(CASES)('with $name still draws every view with its fallbacks', async ({ name, data, kpis, customLabel, welcome, company }) => {
    Object.assign(screen.standin.control.data, data);
    const page = await screen.open({ wakeWord: true });

    await poll(() => kpiValues(page)).toEqual(kpis);
    await screen.standin.control.waitForRequest({ path: '/appconfig' });
    expect(await page.locator('.voice-name').textContent()).toBe('KESTO');
    expect(await page.locator('.wake-pill').textContent()).toBe('HEY KESTO');
    expect(await page.locator('.company-pill').allTextContents()).toEqual(company ? [company] : []);
    if (customLabel) await page.locator('.wlabel', { hasText: new RegExp(`^${customLabel}$`) }).waitFor();
    await shoot(page, `malformed-${name.replaceAll(' ', '-')}`);
    if (welcome) {
      const sheet = page.getByRole('dialog', { name: 'Welcome' });
      await sheet.getByRole('button', { name: 'Continue' }).click();
      await sheet.getByRole('button', { name: 'Continue' }).click();
      await sheet.getByRole('button', { name: 'Skip' }).click();
      await sheet.waitFor({ state: 'detached' });
      const written = await screen.standin.control.waitForRequest({ method: 'PUT', path: '/appconfig' });
      expect(written.body).toEqual({ userName: 'Dorin', assistantName: 'Kesto', onboarded: true });
    }

    await visitPanels(page);
    await visitWindows(page, customLabel ? [...STATE_READERS, customLabel] : STATE_READERS);
    for (const part of ['.rail', '.command-bar', '.status-pills', '.voice-bar', '.kpi-strip']) {
      expect(await page.locator(part).isVisible(), part).toBe(true);
    }
    expect(await page.getByText('● CORE').isVisible()).toBe(true);
    expect(await page.locator('.view-fault').count()).toBe(0);
    expect(screen.pageErrors).toEqual([]);
  }, 180_000);
});
