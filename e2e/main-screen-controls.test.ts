// The main screen's keys, voice and views against the stand-in: Cmd+K, Cmd+J, Space with a fake
// microphone, Escape, the team overlay, the view mode and the wake word.
import { describe, expect, it } from 'vitest';
import { chatInput, poll, recordChunks, shoot, TRANSCRIPT, useMainScreen } from './main-screen-page';
import { PATIENCE_MS } from './page-helpers';

const screen = useMainScreen();

describe('keyboard and voice', () => {
  it('opens and closes the chat and talk mode by key, and talks while Space is held', async () => {
    const page = await screen.open();
    await page.keyboard.press('Meta+k');
    await poll(() => page.evaluate(() => document.activeElement?.className)).toBe('chat-input');
    await page.keyboard.press('Space');
    expect(await chatInput(page).inputValue()).toBe(' ');
    await page.keyboard.press('Escape');
    expect(await page.locator('.chat-backdrop').count()).toBe(0);

    // Typed at once after the shortcut, before the input can have taken the focus: nothing is
    // lost, and it follows the text the input kept.
    await page.keyboard.press('Control+k');
    await page.keyboard.type('revenue?');
    await poll(() => chatInput(page).inputValue()).toBe(' revenue?');
    await page.keyboard.press('Escape');

    await page.keyboard.press('Meta+j');
    await page.getByText('Hold space and talk · Esc closes').waitFor();
    await page.keyboard.down('Space');
    await page.getByText('Listening… release space to send').waitFor();
    expect(await page.locator('.mic-btn.recording').count()).toBe(1);
    await recordChunks(page, 4);
    await page.keyboard.up('Space');
    await screen.standin.control.waitForRequest({ method: 'POST', path: '/stt' }, PATIENCE_MS);
    await poll(() => screen.standin.control.runs().map((run) => run.input)).toEqual([TRANSCRIPT]);
    await page.getByText('Hold space and talk · Esc closes').waitFor();

    await page.keyboard.press('Escape');
    expect(await page.locator('.talk-hint').count()).toBe(0);
    await page.keyboard.press('Space');
    expect(screen.standin.control.requests({ method: 'POST', path: '/stt' })).toHaveLength(1);
  });

  it('names the keys the way this platform writes them', async () => {
    const page = await screen.open();
    expect(await page.locator('.command-bar .key-hint').textContent()).toBe('Ctrl+K');
    expect(await page.locator('.voice-bar .key-hint').textContent()).toBe('Ctrl+J');
    await page.getByRole('button', { name: 'Settings' }).click();
    await page.getByRole('button', { name: 'VOICE' }).click();
    await page.getByText('Hold space to talk, release to send. Ctrl+K opens chat. Always on.').waitFor();
  });

  it('holds its shortcuts while a dialog is open, wherever the focus is', async () => {
    const page = await screen.open();
    await page.getByRole('button', { name: 'Settings' }).click();
    await page.getByRole('button', { name: 'PERMISSIONS' }).click();
    const remove = page.getByRole('button', { name: 'Remove rule' }).first();
    await remove.click();
    const dialog = page.getByRole('dialog', { name: 'Remove this always-allow rule?' });
    await dialog.waitFor();
    // The confirm leaves the focus on the chip's button behind it.
    expect(await remove.evaluate((button) => button === document.activeElement)).toBe(true);
    await page.keyboard.press('Escape');
    await page.keyboard.press('Control+k');
    await page.keyboard.press('Control+j');
    expect(await page.locator('.settings-page, .dlg-box').count()).toBe(2);
    expect(await page.locator('.chat-backdrop, .talk-hint').count()).toBe(0);

    await dialog.getByRole('button', { name: 'Remove' }).click();
    await poll(() => screen.standin.control.requests({ method: 'POST', path: '/rules/remove' }).map((r) => r.body)).toEqual([
      { pattern: 'gmail_search *' },
    ]);
    await poll(() => page.locator('.settings-chip-text').allTextContents()).toEqual(['business_sql SELECT *', 'telegram_send --chat briefing *']);
    await page.keyboard.press('Escape');
    expect(await page.locator('.settings-page').count()).toBe(0);
  });

  it('draws a custom specialist whose colours cannot be read in its hue, without a console warning', async () => {
    const [custom] = screen.standin.control.data.specialists;
    custom.palette = ['no colour at all', '#12345'];
    const page = await screen.open();
    const label = page.locator('.wlabel', { hasText: new RegExp(`^${custom.name}$`) });
    await label.waitFor();
    await label.dispatchEvent('click');
    const colours = () => page.locator('.fwin').evaluateAll((all) => all.map((w) => (w as HTMLElement).style.getPropertyValue('--fwin-colour')));
    await poll(colours).toEqual(['#7FE3B6', '#7FE3B6', '#7FE3B6']);
    await poll(() => page.locator('.fwin.in').count()).toBe(3);
    await page.waitForFunction(() => document.getAnimations().every((animation) => animation.playState !== 'running'), null, {
      timeout: PATIENCE_MS,
    });
    await shoot(page, 'custom-specialist-unreadable-palette');
    expect(screen.consoleWarnings).toEqual([]);
  });

  it('opens the team overlay from the rail, zooms it, and opens a specialist from its card', async () => {
    const page = await screen.open();
    await page.getByRole('button', { name: 'Team' }).click();
    const overlay = page.locator('.team-overlay');
    await overlay.getByText('lead · your one voice').waitFor();
    await overlay.getByText('◎ JUDGMENT · DAILY').waitFor();
    await shoot(page, 'team');
    await overlay.getByRole('button', { name: 'Zoom out' }).click();
    expect(await overlay.locator('.team-zoom span').textContent()).toBe('90%');
    await overlay.locator('.team-card', { hasText: 'Finance' }).click();
    expect(await overlay.count()).toBe(0);
    await poll(() => page.locator('.wlabel.active').allTextContents()).toEqual(['Finance']);
    expect(await page.getByRole('button', { name: 'World' }).getAttribute('class')).toBe('rail-btn');
  });

  it('keeps the view mode across a reload', async () => {
    const page = await screen.open();
    await page.getByRole('button', { name: 'DETAILED' }).click();
    expect(await page.locator('.kpi-strip').count()).toBe(0);
    expect(await page.evaluate(() => document.body.classList.contains('simple'))).toBe(true);
    await shoot(page, 'simple');
    await page.reload();
    await page.getByRole('button', { name: 'SIMPLE' }).waitFor();
    expect(await page.locator('.kpi-strip').count()).toBe(0);
  });

  it('sends the command that comes with a wake event', async () => {
    const page = await screen.open({ wakeWord: true });
    const pill = page.locator('.wake-pill');
    await poll(() => pill.getAttribute('title')).toBe('listening for wake word');
    expect(await pill.textContent()).toBe('HEY KESTO');
    await poll(() => screen.standin.control.emitWake('what is new today')).toBe(1);
    await poll(() => screen.standin.control.runs().map((run) => run.input)).toEqual(['what is new today']);
  });
});
