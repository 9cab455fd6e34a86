// The mission control panel against the stand-in: a quick brief launched and followed to a
// delivered result, copied and revised; a second mission stopped mid-build and resumed; the
// panel closed and reopened while a mission runs; a finished mission deleted.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { chatInput, poll, shoot, type, useMainScreen } from './main-screen-page';

const screen = useMainScreen();

async function openOperator(page: Page) {
  await page.getByRole('button', { name: 'Operator', exact: true }).click();
  await page.locator('.mc-plane').waitFor();
}

const node = (page: Page, id: string) => page.locator('.mc-node').filter({ hasText: id });
const nodeState = (page: Page, label: string) =>
  node(page, label).evaluate((element) => ['working', 'done', 'failed', 'skipped', 'idle'].find((s) => element.classList.contains(s)));
const pill = (page: Page) => page.locator('.mc-detail-head .mc-pill').textContent();

describe('mission control', () => {
  it('launches a quick brief and follows it to a delivered, copied and revised result', async () => {
    const page = await screen.open();
    await page.setViewportSize({ width: 1440, height: 900 });
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: new URL(page.url()).origin });
    const { control } = screen.standin;
    control.scriptRole('orchestrator-plan', { deltaDelayMs: 60 });
    control.scriptRole('builder', { deltaDelayMs: 300 });
    await openOperator(page);
    await shoot(page, 'mission-composer');
    await page.getByRole('button', { name: /Landing-page spec/ }).click();
    expect(await page.getByLabel('Business').inputValue()).toBe('Kestora OS');
    await page.getByRole('button', { name: /Launch mission/ }).click();

    await poll(() => nodeState(page, 'PLAN')).toBe('working');
    await poll(() => nodeState(page, 'PLAN')).toBe('done');
    await page.locator('.mc-building').waitFor();
    await poll(() => nodeState(page, 'BUILD')).toBe('working');
    expect(await nodeState(page, 'RESEARCH')).toBe('done');
    expect(await nodeState(page, 'STRATEGY')).toBe('done');
    await shoot(page, 'mission-canvas-building');
    await poll(() => pill(page)).toBe('DELIVERED ✓');
    expect(await page.locator('.mc-step.done').count()).toBe(5);

    const deliverable = (await page.locator('.mc-deliverable').textContent()) ?? '';
    expect(deliverable.length).toBeGreaterThan(20);
    await page.locator('.mc-heading-row').filter({ hasText: 'Deliverable' }).getByRole('button', { name: 'Copy' }).click();
    await page.locator('.mc-notice').getByText('✓ copied').waitFor();
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(deliverable);

    await page.getByRole('button', { name: 'LIST', exact: true }).click();
    await shoot(page, 'mission-list');
    await page.getByRole('button', { name: 'CANVAS', exact: true }).click();

    await page.getByPlaceholder(/Ask for a revision/).fill('shorter, with prices');
    await page.getByPlaceholder(/Ask for a revision/).press('Enter');
    await poll(() => pill(page)).not.toBe('DELIVERED ✓');
    await poll(() => pill(page)).toBe('DELIVERED ✓');
    expect(await page.locator('.mc-log').textContent()).toContain('shorter, with prices');
  }, 180_000);

  it('stops a mission mid-build, resumes it, keeps it running while the panel is closed, and deletes a finished one', async () => {
    const page = await screen.open();
    await page.setViewportSize({ width: 1440, height: 900 });
    screen.standin.control.scriptRole('builder', { deltaDelayMs: 1000 });
    await openOperator(page);
    await page.getByRole('textbox').fill('Write a short investor update for May with the revenue figures.');
    await page.getByRole('textbox').press('Control+Enter');
    await poll(() => nodeState(page, 'BUILD')).toBe('working');
    await page.getByRole('button', { name: '■ Stop' }).click();
    await page.getByRole('dialog').getByRole('button', { name: 'Stop' }).click();
    await poll(() => pill(page)).toBe('PAUSED');
    expect(await page.locator('.mc-step.working').textContent()).toContain('Build');
    await page.locator('.mc-error.paused').waitFor();
    await shoot(page, 'mission-paused');

    screen.standin.control.scriptRole('builder', { deltaDelayMs: 400 });
    await page.getByRole('button', { name: '▶ Resume' }).click();
    await poll(() => nodeState(page, 'BUILD')).toBe('working');
    await page.getByRole('button', { name: 'Close', exact: true }).click();
    await page.locator('.mc-plane').waitFor({ state: 'detached' });
    await openOperator(page);
    expect(await page.locator('.mc-counter-value').first().textContent()).toBe('1');
    await page.locator('.mc-list-pick').first().click();
    await poll(() => pill(page)).toBe('DELIVERED ✓');

    await page.getByRole('button', { name: '＋ New mission' }).click();
    await shoot(page, 'mission-board');
    const titles = () => page.locator('.mc-list-title').allTextContents();
    const before = await titles();
    const doomed = before[0];
    await page.getByRole('button', { name: `Delete ${doomed}` }).click();
    await page.getByRole('dialog').getByRole('button', { name: 'Delete' }).click();
    await poll(titles).toHaveLength(before.length - 1);
    expect(screen.standin.control.data.missions.map((mission) => mission.title)).not.toContain(doomed);
  }, 180_000);

  it("shows a step's approval on its node and answers it there, while a chat approval waits beside it", async () => {
    const page = await screen.open();
    await page.setViewportSize({ width: 1440, height: 900 });
    const { control } = screen.standin;
    control.scriptRole('builder', { approval: { description: 'Upload the update to the shared Drive?' } });
    await openOperator(page);
    await page.getByRole('textbox').fill('Write a short investor update for May with the revenue figures.');
    await page.getByRole('textbox').press('Control+Enter');
    const stepApproval = page.getByRole('group', { name: 'BUILD approval' });
    await stepApproval.getByText('Upload the update to the shared Drive?').waitFor();
    expect(await node(page, 'BUILD').locator('.mc-node-body').textContent()).toBe('waiting for your approval');
    await shoot(page, 'mission-step-approval');

    // A chat turn asks as well: both wait, the banner shows the older one and how many more wait.
    await page.getByRole('button', { name: 'Close', exact: true }).click();
    control.nextRun('approval');
    await type(page, 'Send the weekly report');
    await page.getByRole('group', { name: 'Approval' }).getByText('Upload the update to the shared Drive?').waitFor();
    await chatInput(page).press('Escape');
    const banner = page.locator('.approval-banner');
    await banner.getByText('+1 more waiting').waitFor();
    expect(await banner.locator('.approval-text').textContent()).toBe('Upload the update to the shared Drive?');
    await shoot(page, 'approvals-waiting-side-by-side');

    await openOperator(page);
    await page.locator('.mc-list-pick').first().click();
    await stepApproval.getByRole('button', { name: 'Approve' }).click();
    await poll(() => pill(page)).toBe('DELIVERED ✓');
    await page.getByRole('button', { name: 'Close', exact: true }).click();
    await banner.getByText('Send the weekly revenue report to the Telegram channel?').waitFor();
    expect(await banner.getByText(/more waiting/).count()).toBe(0);
    expect(control.approvals().map((answer) => answer.choice)).toEqual(['once']);
  }, 180_000);

  it('shows a failed mission with its error and Retry', async () => {
    const page = await screen.open();
    await page.setViewportSize({ width: 1440, height: 900 });
    screen.standin.control.scriptRole('builder', { end: 'failed', error: 'the Core ran out of budget' });
    await openOperator(page);
    await page.getByRole('textbox').fill('Draft three subject lines for the newsletter.');
    await page.getByRole('button', { name: /Launch mission/ }).click();
    await poll(() => pill(page)).toBe('FAILED');
    await page.locator('.mc-error').getByText('Mission failed').waitFor();
    expect(await page.getByRole('button', { name: '▶ Retry' }).count()).toBe(1);
    await shoot(page, 'mission-failed');
  });
});
