// The main screen against the stand-in, as a user types to it: streaming and spoken replies,
// tools, a newer message overtaking an older one, failures and approvals.
import { describe, expect, it } from 'vitest';
import { chatInput, poll, shoot, type, useMainScreen } from './main-screen-page';

const screen = useMainScreen();
const ttsTexts = () =>
  screen.standin.control.requests({ method: 'POST', path: '/tts' }).map((r) => (r.body as { text: string }).text);

describe('typing to the assistant', () => {
  it('streams the reply into the chat layer and speaks it sentence by sentence', async () => {
    const page = await screen.open();
    await poll(() => page.locator('.kpi-value').first().textContent()).not.toBe('—');
    await shoot(page, 'detailed');
    const [begun, rest] = ['Revenue is up twelve percent this week. Mail is quiet today. ', 'Your calendar has two meetings.'];
    const reply = begun + rest;
    // The run waits after the first two sentences until the page has shown them.
    screen.standin.control.nextRun({ steps: [{ text: begun }, { waitFor: 'rest' }, { text: rest }], deltaDelayMs: 40 });
    await type(page, 'How are we doing?');

    const live = page.locator('.bubble.assistant');
    await poll(() => live.allTextContents()).toEqual([`Kesto${begun}`]);
    screen.standin.control.release('rest');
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
    const page = await screen.open();
    // The tool stays in use until the test has seen it.
    screen.standin.control.nextRun({
      steps: [
        { text: 'Looking. ' },
        { event: { event: 'tool.started', tool: 'gmail_search' } },
        { waitFor: 'tool done' },
        { event: { event: 'tool.completed', tool: 'gmail_search' } },
        { text: 'Two unread mails.' },
      ],
    });
    await type(page, 'Any mail?');
    await page.getByText('Kesto is using gmail_search…').waitFor();
    await poll(() => page.locator('.wlabel.active').allTextContents()).toEqual(['Communications']);
    screen.standin.control.release('tool done');
    await poll(() => page.locator('.command-line').textContent()).toBe('Looking. Two unread mails.');
  });

  it('drops the first reply when a second message is sent while it streams', async () => {
    const page = await screen.open();
    // How each run's event stream ended in the browser: read to its end, or given up.
    const streamEnds = new Map<string, 'read' | 'abandoned'>();
    const eventsPath = (url: string) => new URL(url).pathname;
    page.on('requestfinished', (request) => streamEnds.set(eventsPath(request.url()), 'read'));
    page.on('requestfailed', (request) => streamEnds.set(eventsPath(request.url()), 'abandoned'));
    // The long pause keeps the first run open, so only the interface can end its stream.
    screen.standin.control.nextRun({
      steps: [{ text: 'First answer that streams slowly and never gets finished here.' }, { pauseMs: 60_000 }],
      deltaDelayMs: 150,
    });
    screen.standin.control.nextReply('Second answer.');
    await type(page, 'first question');
    await poll(() => page.locator('.bubble.assistant').count()).toBe(1);
    await chatInput(page).fill('second question');
    await chatInput(page).press('Enter');
    await poll(() => page.locator('.bubble.assistant').allTextContents()).toEqual(['KestoSecond answer.']);
    const [first] = screen.standin.control.runs();
    await poll(() => streamEnds.get(`/core/v1/runs/${first.id}/events`)).toBe('abandoned');
    expect(await page.locator('.bubble').allTextContents()).toEqual(['first question', 'second question', 'KestoSecond answer.']);
    expect(screen.standin.control.runs().map((run) => run.history.length)).toEqual([0, 1]);
  });

  it('turns a refused key into the API-key text', async () => {
    const page = await screen.open();
    screen.standin.control.failNextRun(401);
    await type(page, 'hello');
    await page.locator('.chat-list').getByText('The Core rejected the API key — check it in Settings → Account.').waitFor();
  });
});

describe('approvals', () => {
  it('shows the banner over a bare world and takes "yes please" typed in the chat as once', async () => {
    const page = await screen.open();
    screen.standin.control.nextRun('approval');
    await type(page, 'Send the weekly report');
    await page.keyboard.press('Escape');
    const banner = page.locator('.approval-banner');
    await banner.getByText('Send the weekly revenue report to the Telegram channel?').waitFor();
    expect(await banner.getByRole('button').allTextContents()).toEqual(['Approve', 'Always', 'Deny']);
    expect(await page.locator('.rail-badge').textContent()).toBe(String(1 + screen.standin.control.data.approvals.length));
    await shoot(page, 'approval-banner');

    await page.keyboard.press('Control+k');
    await poll(() => page.evaluate(() => document.activeElement?.className)).toBe('chat-input');
    expect(await banner.count()).toBe(0);
    await page.keyboard.type('yes please');
    await page.keyboard.press('Enter');
    await poll(() => screen.standin.control.approvals().map((a) => a.choice)).toEqual(['once']);
    await page.locator('.chat-list').getByText('Done — the report is on its way to Telegram.').waitFor();
    expect(await page.locator('.bubble.user').allTextContents()).toEqual(['Send the weekly report']);
  });

  it('shows the approval as a card in the open chat and answers it once', async () => {
    const page = await screen.open();
    screen.standin.control.nextRun('approval');
    await type(page, 'Send the weekly report');
    const card = page.getByRole('group', { name: 'Approval' });
    await card.getByText('Send the weekly revenue report to the Telegram channel?').waitFor();
    expect(await card.getByRole('button').allTextContents()).toEqual(['Approve', 'Always', 'No']);
    await shoot(page, 'approval-card');

    // The answer is held at the Core, so the page is still waiting for it below.
    screen.standin.control.delayNext({ method: 'POST', path: /\/approval$/, ms: 1500 });
    await card.getByRole('button', { name: 'Always' }).click();
    await poll(() => card.getByRole('button').evaluateAll((buttons) => buttons.map((b) => (b as HTMLButtonElement).disabled))).toEqual([
      true,
      true,
      true,
    ]);
    await chatInput(page).fill('yes');
    await chatInput(page).press('Enter');
    expect(await chatInput(page).inputValue()).toBe('');
    await page.locator('.chat-list').getByText('Done — the report is on its way to Telegram.').waitFor();
    expect(await card.count()).toBe(0);
    expect(screen.standin.control.approvals().map((a) => a.choice)).toEqual(['always']);
    expect(screen.standin.control.requests({ method: 'POST', path: /\/approval$/ })).toHaveLength(1);
    expect(await page.locator('.bubble.user').allTextContents()).toEqual(['Send the weekly report']);
  });

  it('closes the chat only on a press that starts and ends on its backdrop', async () => {
    const page = await screen.open();
    await type(page, 'How are we doing?');
    await page.locator('.bubble.assistant').first().waitFor();
    const input = await chatInput(page).boundingBox();
    // A selection dragged from the input out over the backdrop.
    await chatInput(page).fill('a line of text to select');
    await page.mouse.move(input!.x + input!.width - 4, input!.y + input!.height / 2);
    await page.mouse.down();
    await page.mouse.move(input!.x + 10, 690, { steps: 4 });
    await page.mouse.up();
    expect(await page.locator('.chat-backdrop').count()).toBe(1);
    await page.mouse.click(30, 690);
    expect(await page.locator('.chat-backdrop').count()).toBe(0);
  });
});
