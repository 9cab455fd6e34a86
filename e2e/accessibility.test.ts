// Every screen read by axe-core as assistive technology would meet it: the setup screen, the
// connection sheet, onboarding, the main screen, the chat layer, each specialist arrangement,
// each panel and settings. No serious or critical violation; the lesser ones are listed.
import { createRequire } from 'node:module';
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import type { AxeResults } from 'axe-core';
import { useMainScreen } from './main-screen-page';
import { useRig } from './harness';
import { openConnectionSheet, PATIENCE_MS } from './page-helpers';

const AXE_SOURCE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
const SPECIALISTS = ['Finance', 'Ops · Tandeo', 'Ops · Plumora', 'Communications', 'Chief of Staff', 'Briefing', 'Plumora Growth'];
const PANELS = ['Team', 'Operator', 'Work', 'Sources', 'Knowledge', 'Inbox', 'Settings'];

interface Finding {
  screen: string;
  rule: string;
  impact: string;
  nodes: number;
  /** Where, by the first few elements' selectors. */
  where: string;
}

/** Runs axe on the page as it stands; answers its violations, one line per rule. */
async function audit(page: Page, screen: string): Promise<Finding[]> {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ path: AXE_SOURCE });
  const results = await page.evaluate(() => (window as unknown as { axe: { run(): Promise<AxeResults> } }).axe.run());
  return results.violations.map((violation) => ({
    screen,
    rule: violation.id,
    impact: violation.impact ?? 'unknown',
    nodes: violation.nodes.length,
    where: violation.nodes
      .slice(0, 3)
      .map((node) => node.target.join(' '))
      .join(', '),
  }));
}

const grave = (findings: Finding[]) => findings.filter((finding) => finding.impact === 'serious' || finding.impact === 'critical');

function report(findings: Finding[]) {
  for (const finding of findings) console.info(`axe ${finding.impact} ${finding.rule} ×${finding.nodes} on ${finding.screen}: ${finding.where}`);
}

describe('first screens', () => {
  const rig = useRig({ serve: 'built', standin: { port: 0 } });

  it('setup screen, connection sheet and onboarding', async () => {
    const findings: Finding[] = [];
    // Without a host the engine counts as missing: the setup screen.
    const setup = await rig.browser.context.newPage();
    await setup.goto(rig.served.url);
    await setup.locator('.lic-card').waitFor();
    findings.push(...(await audit(setup, 'setup screen')));
    await setup.close();

    const { page, sheet } = await openConnectionSheet(rig);
    findings.push(...(await audit(page, 'connection sheet')));
    await sheet.getByLabel('Bridge address').fill(rig.standin.url);
    await sheet.getByLabel('API key').fill(rig.standin.key);
    await sheet.getByLabel('API key').press('Enter');
    await page.getByRole('dialog', { name: 'Welcome' }).waitFor();
    findings.push(...(await audit(page, 'onboarding')));
    report(findings);
    expect(grave(findings)).toEqual([]);
  }, 120_000);
});

describe('main screen', () => {
  const screen = useMainScreen();

  it('main screen, chat layer, every arrangement and every panel', async () => {
    const findings: Finding[] = [];
    const page = await screen.open();
    await page.setViewportSize({ width: 1280, height: 820 });
    findings.push(...(await audit(page, 'main screen')));

    await page.keyboard.press('Control+K');
    await page.locator('.chat-backdrop').waitFor();
    findings.push(...(await audit(page, 'chat layer')));
    await page.keyboard.press('Escape');

    for (const name of SPECIALISTS) {
      await page.getByRole('button', { name: 'Team' }).click();
      await page.locator('.team-card', { has: page.locator('.team-card-title b', { hasText: new RegExp(`^${name}$`) }) }).click();
      await page.locator('.fwin.in').first().waitFor({ timeout: PATIENCE_MS });
      findings.push(...(await audit(page, `${name} windows`)));
      await page.keyboard.press('Escape');
    }

    for (const panel of PANELS) {
      await page.getByRole('button', { name: panel, exact: true }).click();
      await page.locator('.team-overlay, .panel-sheet, .mc-layer, .settings-page, .work-panel').first().waitFor();
      findings.push(...(await audit(page, `${panel} panel`)));
      await page.keyboard.press('Escape');
    }
    report(findings);
    expect(grave(findings)).toEqual([]);
  }, 300_000);
});
