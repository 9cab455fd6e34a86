// The main screen against the stand-in, as a user drives it: typing, streaming and spoken replies,
// tools, approvals, failures, the keyboard, push-to-talk with a fake microphone and the wake word.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { BrowserContext, Page } from 'playwright-core';
import { startStandin, type Standin } from '../standin/server';
import { makeSpeechWav, type SpeechWav } from './fixtures/voiceAudio';
import { launchBrowser, repoRoot, serveBuiltInterface, type LaunchedBrowser, type Served } from './harness';

const shots = join(repoRoot, 'e2e/artifacts/main-screen');
const TRANSCRIPT = 'What is on my calendar today?';

// Runs in the page before its scripts: an installed engine, and settings pointing at the stand-in
// unless the page already has some (so a reload keeps what the page stored).
function prepare({ settings }: { settings: string }) {
  Object.assign(window, {
    kestoHost: {
      invoke: (name: string) => (name === 'setup_state' ? Promise.resolve('installed') : Promise.reject(`unknown ${name}`)),
      listen: () => Promise.resolve(() => {}),
    },
  });
  if (!localStorage.getItem('kesto.settings.v1')) localStorage.setItem('kesto.settings.v1', settings);
}

let browser: LaunchedBrowser;
let served: Served;
let standin: Standin;
let microphone: SpeechWav;
let context: BrowserContext;

beforeAll(async () => {
  mkdirSync(shots, { recursive: true });
  microphone = makeSpeechWav('What is on my calendar today', 0.3, 30);
  [browser, served, standin] = await Promise.all([
    launchBrowser({ fakeAudioCapture: microphone.path }),
    serveBuiltInterface(),
    startStandin({ port: 0, key: 'e2e-key', deltaDelayMs: 15 }),
  ]);
});

afterAll(async () => {
  await Promise.all([served?.close(), browser?.close(), standin?.close()]);
  microphone?.remove();
});

beforeEach(async () => {
  standin.control.reset();
  standin.control.setDeltaDelay(15);
  standin.control.setTranscript(TRANSCRIPT);
  await context?.close();
  context = await browser.browser.newContext({ viewport: { width: 1280, height: 820 } });
});

async function openMainScreen(overrides: Record<string, unknown> = {}): Promise<Page> {
  const page = await context.newPage();
  const settings = JSON.stringify({ bridgeUrl: standin.url, apiKey: standin.key, wakeWord: false, ...overrides });
  await page.addInitScript(prepare, { settings });
  await page.goto(served.url);
  await page.getByText('● CORE').waitFor();
  return page;
}

// Generous: the machine is shared, and software WebGL competes for it.
const poll = <T>(read: () => T | Promise<T>) => expect.poll(read, { timeout: 15_000, interval: 100 });

const shoot = (page: Page, name: string) => page.screenshot({ path: join(shots, `${name}.png`) });
const chatInput = (page: Page) => page.getByPlaceholder('You are talking to Kesto…');
const ttsTexts = () => standin.control.requests({ method: 'POST', path: '/tts' }).map((r) => (r.body as { text: string }).text);

async function type(page: Page, text: string) {
  await page.getByText('Ask Kesto anything, or click a specialist orb…').click();
  await chatInput(page).fill(text);
  await chatInput(page).press('Enter');
}

describe('typing to the assistant', () => {
  it('streams the reply into the chat layer and speaks it sentence by sentence', async () => {
    const page = await openMainScreen();
    await poll(() => page.locator('.kpi-value').first().textContent()).not.toBe('—');
    await shoot(page, 'detailed');
    const reply = 'Revenue is up twelve percent this week. Mail is quiet today. Your calendar has two meetings.';
    standin.control.nextRun({ steps: [{ text: reply }], deltaDelayMs: 40 });
    await type(page, 'How are we doing?');

    const live = page.locator('.bubble.assistant');
    await poll(() => live.allTextContents()).toEqual([expect.stringContaining('Revenue is up')]);
    expect(await live.textContent()).not.toContain('two meetings');
    await poll(() => live.allTextContents()).toEqual([`Kesto${reply}`]);
    await poll(ttsTexts).toEqual([
      'Revenue is up twelve percent this week.',
      'Mail is quiet today.',
      'Your calendar has two meetings.',
    ]);
    expect(await page.locator('.bubble.user').allTextContents()).toEqual(['How are we doing?']);
    await shoot(page, 'chat-open');
  });

  it('shows the tool in use in the command bar and marks its specialists', async () => {
    const page = await openMainScreen();
    standin.control.nextRun({ steps: [{ text: 'Looking. ' }, { tool: 'gmail_search', ms: 4000 }, { text: 'Two unread mails.' }] });
    await type(page, 'Any mail?');
    await page.getByText('Kesto is using gmail_search…').waitFor();
    await poll(() => page.locator('.wlabel.active').allTextContents()).toEqual(['Communications']);
    await poll(() => page.locator('.command-line').textContent()).toBe('Looking. Two unread mails.');
  });

  it('drops the first reply when a second message is sent while it streams', async () => {
    const page = await openMainScreen();
    standin.control.nextRun({ steps: [{ text: 'First answer that streams slowly and never gets finished here.' }], deltaDelayMs: 150 });
    standin.control.nextReply('Second answer.');
    await type(page, 'first question');
    await poll(() => page.locator('.bubble.assistant').count()).toBe(1);
    await chatInput(page).fill('second question');
    await chatInput(page).press('Enter');
    await poll(() => page.locator('.bubble.assistant').allTextContents()).toEqual(['KestoSecond answer.']);
    await page.waitForTimeout(500);
    expect(await page.locator('.bubble').allTextContents()).toEqual(['first question', 'second question', 'KestoSecond answer.']);
    expect(standin.control.runs().map((run) => run.history.length)).toEqual([0, 1]);
  });

  it('turns a refused key into the API-key text', async () => {
    const page = await openMainScreen();
    standin.control.failNextRun(401);
    await type(page, 'hello');
    await page.locator('.chat-list').getByText('The Core rejected the API key — check it in Settings → Account.').waitFor();
  });
});

describe('approvals', () => {
  it('shows the banner over a bare world and takes "yes please" typed in the chat as once', async () => {
    const page = await openMainScreen();
    standin.control.nextRun('approval');
    await type(page, 'Send the weekly report');
    await page.keyboard.press('Escape');
    const banner = page.locator('.approval-banner');
    await banner.getByText('Send the weekly revenue report to the Telegram channel?').waitFor();
    expect(await banner.getByRole('button').allTextContents()).toEqual(['Approve', 'Always', 'Deny']);
    expect(await page.locator('.rail-badge').textContent()).toBe(String(1 + standin.control.data.approvals.length));
    await shoot(page, 'approval-banner');

    await page.keyboard.press('Control+k');
    await poll(() => page.evaluate(() => document.activeElement?.className)).toBe('chat-input');
    expect(await banner.count()).toBe(0);
    await page.keyboard.type('yes please');
    await page.keyboard.press('Enter');
    await poll(() => standin.control.approvals().map((a) => a.choice)).toEqual(['once']);
    await page.locator('.chat-list').getByText('Done — the report is on its way to Telegram.').waitFor();
    expect(await page.locator('.bubble.user').allTextContents()).toEqual(['Send the weekly report']);
  });
});

describe('keyboard and voice', () => {
  it('opens and closes the chat and talk mode by key, and talks while Space is held', async () => {
    const page = await openMainScreen();
    await page.keyboard.press('Meta+k');
    await poll(() => page.evaluate(() => document.activeElement?.className)).toBe('chat-input');
    await page.keyboard.press('Space');
    expect(await chatInput(page).inputValue()).toBe(' ');
    await page.keyboard.press('Escape');
    expect(await page.locator('.chat-backdrop').count()).toBe(0);

    await page.keyboard.press('Meta+j');
    await page.getByText('Hold space and talk · Esc closes').waitFor();
    await page.keyboard.down('Space');
    await page.getByText('Listening… release space to send').waitFor();
    expect(await page.locator('.mic-btn.recording').count()).toBe(1);
    await page.waitForTimeout(1800);
    await page.keyboard.up('Space');
    await standin.control.waitForRequest({ method: 'POST', path: '/stt' });
    await poll(() => standin.control.runs().map((run) => run.input)).toEqual([TRANSCRIPT]);
    await page.getByText('Hold space and talk · Esc closes').waitFor();

    await page.keyboard.press('Escape');
    expect(await page.locator('.talk-hint').count()).toBe(0);
    await page.keyboard.press('Space');
    expect(standin.control.requests({ method: 'POST', path: '/stt' })).toHaveLength(1);
  });

  it('keeps the view mode across a reload', async () => {
    const page = await openMainScreen();
    await page.getByRole('button', { name: 'DETAILED' }).click();
    expect(await page.locator('.kpi-strip').count()).toBe(0);
    expect(await page.evaluate(() => document.body.classList.contains('simple'))).toBe(true);
    await shoot(page, 'simple');
    await page.reload();
    await page.getByRole('button', { name: 'SIMPLE' }).waitFor();
    expect(await page.locator('.kpi-strip').count()).toBe(0);
  });

  it('sends the command that comes with a wake event', async () => {
    const page = await openMainScreen({ wakeWord: true });
    const pill = page.locator('.wake-pill');
    await poll(() => pill.getAttribute('title')).toBe('listening for wake word');
    expect(await pill.textContent()).toBe('HEY KESTO');
    await poll(() => standin.control.emitWake('what is new today')).toBe(1);
    await poll(() => standin.control.runs().map((run) => run.input)).toEqual(['what is new today']);
  });
});
