// A new user's first start against the stand-in: the connection sheet, connecting with the demo
// key, onboarding written to the profile, and the settings page's tabs; and a start whose keyring
// keeps the key back.
import { expect, it } from 'vitest';
import { useRig } from './harness';
import { KEY_NOT_REMOVED, KEYRING_DEADLINE_MS, KEYRING_SILENT } from '../ui/foundation/keyring';
import { installHost, openConnectionSheet, PATIENCE_MS, screenshotsIn, type TestHost } from './page-helpers';

const shoot = screenshotsIn('first-run');
// Generous: two page loads and eight screenshots of a software-WebGL page on a shared machine.
const WALK_TIMEOUT_MS = 120_000;

const rig = useRig({ serve: 'built', standin: { port: 0 } });

it('connects from the first screen, walks onboarding and shows every settings tab', async () => {
  const { page, sheet } = await openConnectionSheet(rig);
  await shoot(page, '1-connection-sheet');

  await sheet.getByLabel('Bridge address').fill(rig.standin.url);
  await sheet.getByLabel('API key').fill(rig.standin.key);
  // The typed key already connects, and the profile read then opens onboarding behind the sheet.
  const welcome = page.getByRole('dialog', { name: 'Welcome' });
  await welcome.waitFor();
  expect(await page.getByRole('dialog').evaluateAll((dialogs) => dialogs.map((d) => d.getAttribute('aria-label')))).toEqual([
    'Welcome',
    'Connection to the Core',
  ]);
  await shoot(page, '2-connection-sheet-filled');
  await sheet.getByLabel('API key').press('Enter');
  await sheet.waitFor({ state: 'detached' });
  await page.getByText('● CORE').waitFor();

  await welcome.getByText('Welcome · step 1 of 3').waitFor();
  await shoot(page, '3-onboarding-step-1');
  await welcome.getByRole('button', { name: 'Continue' }).click();
  await welcome.getByLabel('Company').fill('Tolv Management');
  await shoot(page, '4-onboarding-step-2');
  await welcome.getByRole('button', { name: 'Continue' }).click();
  await welcome.getByText('Connect your first source').waitFor();
  await shoot(page, '5-onboarding-step-3');
  await welcome.getByRole('button', { name: 'Skip' }).click();

  const put = await rig.standin.control.waitForRequest({ method: 'PUT', path: '/appconfig' }, PATIENCE_MS);
  const profile = { company: 'Tolv Management', userName: 'Dorin', assistantName: 'Kesto', onboarded: true };
  expect(put.body).toEqual(profile);
  expect(rig.standin.control.data.appConfig).toEqual(profile);
  await welcome.waitFor({ state: 'detached' });

  await page.getByRole('button', { name: 'Settings' }).click();
  await page.getByRole('heading', { name: 'ACCOUNT' }).waitFor();
  await shoot(page, '6-settings-account');
  const longRule = `terminal ${'git log --oneline --graph --decorate '.repeat(6)}*`;
  rig.standin.control.data.rules.push(longRule);
  await page.getByRole('button', { name: 'PERMISSIONS' }).click();
  const chipText = page.locator('.settings-chip-text', { hasText: 'terminal git log' });
  await chipText.waitFor();
  expect(await chipText.textContent()).toBe(longRule);
  expect(
    await chipText.evaluate((chip) => ({
      cut: chip.scrollWidth > chip.clientWidth && getComputedStyle(chip).textOverflow === 'ellipsis',
      narrow: chip.clientWidth <= 340,
    })),
  ).toEqual({ cut: true, narrow: true });
  await shoot(page, '7-settings-permissions');
  await page.getByRole('button', { name: 'VOICE' }).click();
  await page.getByRole('heading', { name: 'VOICE & AUDIO' }).waitFor();
  await shoot(page, '8-settings-voice');

  await page.reload();
  await page.getByText('● CORE').waitFor();
  expect(await page.getByRole('dialog').count()).toBe(0);
  await page.close();
}, WALK_TIMEOUT_MS);

it('opens the main screen without the key when the keyring keeps silent, takes the key when it comes, and says when it keeps the key', async () => {
  rig.standin.control.data.appConfig = { onboarded: true };
  const page = await rig.browser.context.newPage();
  await page.addInitScript(installHost, 'silent' as const);
  await page.addInitScript((bridgeUrl) => localStorage.setItem('kesto.settings.v1', JSON.stringify({ bridgeUrl })), rig.standin.url);
  await page.goto(rig.served.url);

  await page.locator('.main-screen').waitFor({ state: 'attached' });
  const waited = await page.evaluate(() => performance.now() - (window as unknown as { testHost: TestHost }).testHost.keyAskedAt!);
  expect(waited).toBeGreaterThanOrEqual(KEYRING_DEADLINE_MS);
  expect(waited).toBeLessThan(KEYRING_DEADLINE_MS + 2000);
  expect(await page.getByRole('dialog').count()).toBe(0);

  await page.getByRole('button', { name: 'Settings' }).click();
  const line = page.locator('.settings-key-waiting');
  expect(await line.textContent()).toBe(`Key not yet available: ${KEYRING_SILENT}Try the keyring again`);
  await shoot(page, '9-settings-key-not-yet-available');

  await page.evaluate((key) => (window as unknown as { testHost: TestHost }).testHost.handOverKey(key), rig.standin.key);
  await page.getByText('● CORE').waitFor();
  await line.waitFor({ state: 'detached' });
  expect(await page.getByLabel('API key').inputValue()).toBe(rig.standin.key);
  expect(await page.evaluate(() => localStorage.getItem('kesto.settings.v1'))).not.toContain(rig.standin.key);

  await page.getByLabel('API key').fill('');
  await page.getByRole('button', { name: 'SAVE & CONNECT' }).click();
  const refused = `${KEY_NOT_REMOVED}: Unlocking the system keyring was declined`;
  expect(await page.locator('.settings-key-refused').textContent()).toBe(refused);
  expect(await page.locator('.notice-line .notice-text').textContent()).toBe(refused);
  expect(await page.locator('.settings-key-place').count()).toBe(1);
  await shoot(page, '10-settings-key-not-removed');
  await page.close();
}, WALK_TIMEOUT_MS);
