// The knowledge and inbox panels against the stand-in: uploading, previewing and deleting a file,
// handing memories to the assistant, and working the inbox through prepared requests.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { chatInput, poll, shoot, useMainScreen } from './main-screen-page';

const screen = useMainScreen();
const sentTexts = () => screen.standin.control.runs().map((run) => run.input);

async function openPanel(page: Page, name: 'Knowledge' | 'Inbox') {
  await page.getByRole('button', { name, exact: true }).click();
  await page.locator('.panel-sheet').waitFor();
}

describe('knowledge panel', () => {
  it('uploads a file through the chooser, previews its text and deletes it', async () => {
    const page = await screen.open();
    await page.setViewportSize({ width: 1440, height: 900 });
    await openPanel(page, 'Knowledge');
    await page.getByText('▪ people.accountant').waitFor();
    expect(await page.locator('.knowledge-tree .kt-item .kt-name').filter({ hasText: 'journal.' }).count()).toBeLessThan(64);
    await shoot(page, 'knowledge-note');

    await page.locator('input[type=file]').setInputFiles({
      name: 'Q3 report (final)+v2.md',
      mimeType: 'text/markdown',
      buffer: Buffer.from('# Q3 report\n\nRevenue grew to €9,400.\n'),
    });
    // Reported in the tree's status line and on the main screen's notice line alike.
    await page.locator('.kt-status').getByText('✓ Q3 report (final)+v2.md uploaded').waitFor();
    await page.getByRole('status').getByText('✓ Q3 report (final)+v2.md uploaded').waitFor();
    const card = page.locator('.kn-doc');
    await card.getByText('Q3 report (final)_v2.md', { exact: true }).waitFor();
    await card.getByText('Revenue grew to €9,400.', { exact: false }).waitFor();
    await shoot(page, 'knowledge-document');

    await card.getByRole('button', { name: 'DELETE' }).click();
    await page.getByRole('button', { name: 'Delete', exact: true }).click();
    await poll(() => screen.standin.control.data.documents.map((doc) => doc.name)).not.toContain('Q3 report (final)_v2.md');
    await page.locator('.kn-card').getByText('MEMORY · SEARCHABLE BY EVERY SPECIALIST').waitFor();

    await page.getByText('▪ agency-contract.pdf').click();
    await card.getByText('⚠ no text preview for this file type').waitFor();
    await page.getByText('▸ Vault').click();
    await page.locator('.kn-card').getByText('SECURITY & RECOVERY').waitFor();
    await shoot(page, 'knowledge-vault');
  });

  it('asks about a memory with a prepared input and forgets one with the exact text', async () => {
    const page = await screen.open();
    await openPanel(page, 'Knowledge');
    await page.getByText('▪ people.accountant').click();
    await page.locator('.kn-card').getByRole('button', { name: 'ASK ABOUT THIS' }).click();
    await poll(() => chatInput(page).inputValue()).toBe('Tell me more about "people.accountant": ');
    await poll(() => page.evaluate(() => document.activeElement?.className)).toBe('chat-input');
    expect(await page.locator('.panel-sheet').count()).toBe(0);

    await page.keyboard.press('Escape');
    await openPanel(page, 'Knowledge');
    await page.locator('.kn-card').getByRole('button', { name: 'FORGET' }).click();
    await poll(sentTexts).toEqual(['Forget this memory: "people.accountant: Mara Visser handles the books; prefers mail over calls."']);
  });
});

describe('inbox panel', () => {
  it('drafts a reply from the second account and answers the waiting approval', async () => {
    const page = await screen.open();
    await page.setViewportSize({ width: 1440, height: 900 });
    await poll(() => page.locator('.kpi-value').first().textContent()).not.toBe('—');
    await openPanel(page, 'Inbox');
    await page.getByText('Gmail · dorin', { exact: true }).waitFor();
    await shoot(page, 'inbox-first-account');
    await page.locator('.inbox-channel').filter({ hasText: 'dorin.private' }).click();
    await page.getByText('Gmail · dorin.private').waitFor();
    await page.getByText('Unknown', { exact: true }).waitFor();
    await shoot(page, 'inbox-second-account');

    screen.standin.control.nextReply('Here is a draft for Jonas.');
    await page.locator('.inbox-mail').filter({ hasText: 'Dinner on Friday?' }).getByRole('button', { name: 'Draft reply' }).click();
    await poll(sentTexts).toEqual([
      'Write a draft reply to the email from Jonas with subject "Dinner on Friday?" and present it to me for approval.',
    ]);
    await page.locator('.chat-list').getByText('Here is a draft for Jonas.').waitFor();

    screen.standin.control.nextRun('approval');
    await chatInput(page).fill('Send the weekly report');
    await chatInput(page).press('Enter');
    await page.keyboard.press('Escape');
    await openPanel(page, 'Inbox');
    await page.locator('.inbox-channel').filter({ hasText: 'Telegram' }).click();
    const card = page.locator('.inbox-waiting .inbox-card');
    await card.getByText('Send the weekly revenue report to the Telegram channel?').waitFor();
    await shoot(page, 'inbox-telegram-approval');
    await card.getByRole('button', { name: 'Approve' }).click();
    await poll(() => screen.standin.control.approvals().map((answer) => answer.choice)).toEqual(['once']);
    await card.getByText('Nothing open').waitFor();

    await page.locator('.inbox-channel').filter({ hasText: 'WhatsApp' }).click();
    await page.getByText('not connected yet').waitFor();
    await shoot(page, 'inbox-whatsapp');
  });
});
