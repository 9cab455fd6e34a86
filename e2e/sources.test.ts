// The sources panel against the stand-in: finding, connecting, testing and adding sources.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { poll, shoot, useMainScreen } from './main-screen-page';

const screen = useMainScreen();
const tileNames = (page: Page) => page.locator('.src-grid .src-name').allTextContents();
const tile = (page: Page, name: string) => page.locator('.src-tile').filter({ has: page.locator('.src-name', { hasText: name }) });
const statusLine = (page: Page) => page.locator('.src-status').textContent();

async function openSources(page: Page) {
  await page.getByRole('button', { name: 'Sources', exact: true }).click();
  await page.getByText('connect <name>', { exact: false }).waitFor();
}

describe('sources panel', () => {
  it('searches and filters the tiles', async () => {
    const page = await screen.open();
    await page.setViewportSize({ width: 1440, height: 900 });
    await openSources(page);
    await poll(() => tileNames(page)).toEqual(expect.arrayContaining(['Tandeo database', 'Telegram', 'linear', 'acme-db']));
    await shoot(page, 'sources-browse');

    await page.getByPlaceholder('Search sources…').fill('gram');
    await poll(() => tileNames(page)).toEqual(['Telegram']);
    await page.getByPlaceholder('Search sources…').fill('');
    await page.getByLabel('Category').selectOption('Dev & Infra');
    await poll(() => tileNames(page)).toEqual(['linear', 'sentry']);
    await shoot(page, 'sources-category');
    await page.getByLabel('Category').selectOption('All');
    await page.getByRole('tab', { name: /CONNECTED/ }).click();
    await poll(() => tileNames(page)).toEqual(['Tandeo database', 'dorin@tandeo.app', 'Plumora API', 'Telegram', 'linear', 'github']);
    expect(await page.getByRole('tab', { name: /CONNECTED/ }).textContent()).toBe('CONNECTED (6)');
    await shoot(page, 'sources-connected');
  });

  it('connects a connector with a masked key, disconnects it, and tests sources', async () => {
    const page = await screen.open();
    await openSources(page);
    await tile(page, 'stripe').hover();
    await tile(page, 'stripe').getByRole('button', { name: 'CONNECT' }).click();
    const prompt = page.getByRole('dialog');
    await prompt.getByText('stripe needs a value for STRIPE_SECRET_KEY.').waitFor();
    expect(await prompt.locator('input').getAttribute('type')).toBe('password');
    await prompt.locator('input').fill('sk_test_123');
    await prompt.getByRole('button', { name: 'Connect' }).click();
    await poll(() => statusLine(page)).toBe('✓ stripe connected — the Core is restarting briefly');
    // The key went out (the stand-in refuses an empty one); its log keeps only that it did.
    expect(screen.standin.control.requests({ method: 'POST', path: '/mcp/stripe/install' })[0].body).toEqual({
      keys: { STRIPE_SECRET_KEY: '[redacted]' },
    });
    await tile(page, 'stripe').locator('.src-dot').waitFor();

    await tile(page, 'stripe').hover();
    await tile(page, 'stripe').getByRole('button', { name: 'Disconnect stripe' }).click();
    await page.getByRole('dialog').getByRole('button', { name: 'Disconnect' }).click();
    await poll(() => statusLine(page)).toBe('✓ stripe disconnected — the Core restarts briefly');
    await tile(page, 'stripe').getByRole('button', { name: 'CONNECT', includeHidden: true }).waitFor({ state: 'attached' });

    await tile(page, 'Tandeo database').hover();
    await tile(page, 'Tandeo database').getByRole('button', { name: 'TEST' }).click();
    await poll(() => statusLine(page)).toBe('✓ tandeo-db: ok · answered in 41 ms');
    await tile(page, 'Plumora API').hover();
    await tile(page, 'Plumora API').getByRole('button', { name: 'TEST' }).click();
    await poll(() => statusLine(page)).toBe('✗ HTTP 503 from https://api.plumora.example/v1/health');
  });

  it('adds a database source whose tile then shows', async () => {
    const page = await screen.open();
    await page.setViewportSize({ width: 1440, height: 900 });
    await openSources(page);
    await page.getByRole('button', { name: '＋ CUSTOM SOURCE' }).click();
    const form = page.getByRole('dialog', { name: 'Add a source' });
    await form.getByLabel('Name').fill('Plumora');
    await form.getByLabel('Id').fill('PlumoraDB');
    await poll(() => form.getByLabel('Id').inputValue()).toBe('plumoradb');
    await form.getByLabel('Admin database URL (one-time; never stored)').fill('postgres://admin:pw@db.plumora:5432/app');
    await shoot(page, 'sources-form-db');
    await form.getByLabel('Admin database URL (one-time; never stored)').press('Enter');
    await form.getByText(/^✓ plumoradb: /).waitFor();
    expect(await form.getByRole('button', { name: 'Add & test' }).isDisabled()).toBe(true);
    expect(await form.getByLabel('Admin database URL (one-time; never stored)').inputValue()).toBe('');
    await form.getByLabel('Type').selectOption('api');
    await shoot(page, 'sources-form-api');
    await form.getByLabel('Type').selectOption('google');
    await shoot(page, 'sources-form-google');
    await form.getByRole('button', { name: 'Close' }).click();
    await poll(() => tileNames(page)).toContain('Plumora');
  });

  it('opens the form from onboarding\'s last step', async () => {
    screen.standin.control.data.appConfig = { onboarded: false };
    const page = await screen.open();
    const welcome = page.getByRole('dialog', { name: 'Welcome' });
    await welcome.getByRole('button', { name: 'Continue' }).click();
    await welcome.getByRole('button', { name: 'Continue' }).click();
    await welcome.getByRole('button', { name: 'Add source' }).click();
    await page.getByRole('dialog', { name: 'Add a source' }).waitFor();
    await welcome.waitFor({ state: 'detached' });
    // The panel's foot names "connect <name>" once its catalog has loaded.
    await page.getByText('connect <name>', { exact: false }).waitFor();
  });
});
