// The main screen at every size the window allows, read from the boxes on screen: what must stay
// inside the window stays inside it, and what must stay clear of the voice bar, the rail or the
// command bar does. One page load per size; every problem found is listed at once.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { poll, shoot, useMainScreen } from './main-screen-page';
import { PATIENCE_MS } from './page-helpers';

const screen = useMainScreen();

interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

interface Named extends Box {
  name: string;
}

const SIZES = [
  [980, 640],
  [1280, 820],
  [1440, 900],
  [1920, 1080],
] as const;

const SPECIALISTS = ['Finance', 'Ops · Tandeo', 'Ops · Plumora', 'Communications', 'Chief of Staff', 'Briefing', 'Plumora Growth'];

/** Boxes of every element `selector` matches that the page draws, named by their text or label. */
function boxes(page: Page, selector: string): Promise<Named[]> {
  return page.evaluate((query) => {
    const seen = (element: Element) => {
      const style = getComputedStyle(element);
      return style.visibility !== 'hidden' && Number(style.opacity) > 0 && element.getClientRects().length > 0;
    };
    return [...document.querySelectorAll(query)].filter(seen).map((element) => {
      const { x, y, width, height } = element.getBoundingClientRect();
      const name = element.getAttribute('aria-label') ?? element.getAttribute('placeholder') ?? element.textContent ?? '';
      return { name: name.trim().slice(0, 40), x, y, width, height };
    });
  }, selector);
}

async function box(page: Page, selector: string): Promise<Box> {
  const [found] = await boxes(page, selector);
  if (!found) throw new Error(`nothing drawn for ${selector}`);
  return found;
}

const inside = (inner: Box, outer: Box) =>
  inner.x >= outer.x - 0.5 &&
  inner.y >= outer.y - 0.5 &&
  inner.x + inner.width <= outer.x + outer.width + 0.5 &&
  inner.y + inner.height <= outer.y + outer.height + 0.5;

const overlap = (a: Box, b: Box) =>
  a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

/** Gathers what fails, so one run names every problem of a size. */
function problems() {
  const found: string[] = [];
  return {
    found,
    inWindow(what: string, items: Named[], window: Box) {
      for (const item of items) if (!inside(item, window)) found.push(`${what} "${item.name}" leaves the window`);
    },
    clear(what: string, items: Named[], of: string, other: Box) {
      for (const item of items) if (overlap(item, other)) found.push(`${what} "${item.name}" is under the ${of}`);
    },
    apart(what: string, items: Named[]) {
      items.forEach((item, i) => {
        for (const other of items.slice(i + 1)) if (overlap(item, other)) found.push(`${what} "${item.name}" covers "${other.name}"`);
      });
    },
  };
}

/** Names of the team cards whose name is cut, or whose lines run out of the card. */
function clippedInCards(page: Page): Promise<string[]> {
  return page.evaluate(() =>
    [...document.querySelectorAll('.team-card')].flatMap((card) => {
      const name = card.querySelector('.team-card-title b')!;
      const bottom = card.getBoundingClientRect().bottom;
      const overrun = [...card.querySelectorAll('.team-card-head, .team-card-footer')].some((line) => line.getBoundingClientRect().bottom > bottom);
      return name.scrollWidth > name.clientWidth || overrun ? [name.textContent ?? ''] : [];
    }),
  );
}

/** Waits until every window has made its entrance (their boxes are then where they stay). */
async function windowsSettled(page: Page) {
  await poll(() => page.locator('.fwin').count()).toBeGreaterThan(0);
  await page.waitForFunction(
    () => [...document.querySelectorAll('.fwin')].every((w) => w.classList.contains('in') && getComputedStyle(w).transform === 'none'),
    null,
    { timeout: 4 * PATIENCE_MS },
  );
}

async function openFromTeam(page: Page, name: string) {
  await page.getByRole('button', { name: 'Team' }).click();
  await page.locator('.team-card', { has: page.locator('.team-card-title b', { hasText: new RegExp(`^${name}$`) }) }).click();
  await windowsSettled(page);
}

const HEAD_BUTTONS = ['.panel-sheet-head', '.panel-sheet-bar', '.mc-head', '.mc-bar', '.work-head', '.settings-nav']
  .map((place) => `${place} button`)
  .join(', ');

describe('layout at every window size', () => {
  for (const [width, height] of SIZES) {
    it(`keeps the chrome, windows, overlay and panels in reach at ${width}×${height}`, async () => {
      // The wake word is on, as it is by default, so its pill stands in the row.
      const page = await screen.open({ wakeWord: true });
      await page.setViewportSize({ width, height });
      const window: Box = { x: 0, y: 0, width, height };
      const check = problems();
      await page.locator('.wake-pill').waitFor();
      await poll(() => page.locator('.kpi-value').first().textContent()).not.toBe('—');

      const [commandBar, voiceBar, rail] = await Promise.all(['.command-bar', '.voice-bar', '.rail'].map((s) => box(page, s)));
      check.clear('status pill', await boxes(page, '.status-pills .pill'), 'command bar', commandBar);
      check.inWindow('status pill', await boxes(page, '.status-pills .pill'), window);
      // The world places its labels every frame: two frames drawn at this size before they are read.
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      // The orbs drift; the labels are read twice, a moment apart.
      for (let look = 0; look < 2; look++) {
        const labels = await boxes(page, '.wlabel');
        check.inWindow('world label', labels, window);
        check.clear('world label', labels, 'rail', rail);
        await page.waitForTimeout(700);
      }

      await page.getByRole('button', { name: 'Team' }).click();
      await page.locator('.team-card').first().waitFor();
      // Names are measured in the fonts they are drawn in.
      await page.evaluate(() => document.fonts.ready.then(() => undefined));
      const cards = await boxes(page, '.team-card');
      check.inWindow('team card', cards, window);
      check.clear('team card', cards, 'voice bar', voiceBar);
      check.apart('team card', cards);
      for (const [control, name] of [['.team-zoom', 'zoom control'], ['.team-create', 'input pill']]) {
        check.clear('team card', cards, name, await box(page, control));
      }
      for (const cut of await clippedInCards(page)) check.found.push(`team card "${cut}" is cut short`);
      check.clear('team card footer', await boxes(page, '.team-card-footer'), 'voice bar', voiceBar);
      check.clear('team hint', await boxes(page, '.team-foot'), 'voice bar', voiceBar);
      await shoot(page, `layout-team-${width}`);
      await page.keyboard.press('Escape');

      for (const name of SPECIALISTS) {
        await openFromTeam(page, name);
        const inputs = await boxes(page, '.fwin .chat-input');
        if (inputs.length !== 1) check.found.push(`${name}: ${inputs.length} chat inputs`);
        const named = inputs.map((input) => ({ ...input, name }));
        check.inWindow('chat input of', named, window);
        check.clear('chat input of', named, 'voice bar', voiceBar);
        check.clear('chat input of', named, 'rail', rail);
        check.inWindow('window', await boxes(page, '.fwin'), window);
        if (width === 980) await shoot(page, `layout-${name.replace(/\W+/g, '-').toLowerCase()}-${width}`);
        await page.keyboard.press('Escape');
        await poll(() => page.locator('.fwin').count()).toBe(0);
      }

      for (const panel of ['Operator', 'Work', 'Sources', 'Knowledge', 'Inbox', 'Settings']) {
        await page.getByRole('button', { name: panel, exact: true }).click();
        await page.locator('.panel-sheet, .mc-layer, .settings-page, .work-panel').first().waitFor();
        // The head, bar and navigation of each panel; what its body lists may scroll.
        const actions = await boxes(page, HEAD_BUTTONS);
        check.inWindow(`${panel} button`, actions, window);
        check.clear(`${panel} button`, actions, 'rail', rail);
        // The plane, once it has made its entrance, ends above the voice bar.
        await page.locator('.glass-plane').evaluateAll((planes) =>
          Promise.all(planes.flatMap((plane) => plane.getAnimations().map((entrance) => entrance.finished.then(() => undefined)))),
        );
        check.clear(`${panel} plane`, await boxes(page, '.glass-plane'), 'voice bar', voiceBar);
        await page.keyboard.press('Escape');
        await poll(() => page.locator('.panel-sheet, .mc-layer, .settings-page, .work-panel').count()).toBe(0);
      }

      // The knowledge tree's actions stay in reach below its many entries.
      await page.getByRole('button', { name: 'Knowledge', exact: true }).click();
      // The stand-in keeps many notes: more than the tree shows in any window.
      await page.locator('.kt-item').nth(40).waitFor();
      await shoot(page, `layout-knowledge-${width}`);
      const tree = await box(page, '.knowledge-tree');
      for (const action of ['.kt-upload', '.kt-remember']) {
        const found = await box(page, action);
        if (!inside(found, tree) || !inside(found, window)) check.found.push(`${action} is out of reach`);
      }
      await page.keyboard.press('Escape');

      // Every field of the longest settings tab scrolls clear of the voice bar.
      await page.getByRole('button', { name: 'Settings', exact: true }).click();
      await page.getByRole('button', { name: 'VOICE', exact: true }).click();
      await page.locator('.settings-field select').last().waitFor();
      await page.locator('.settings-main').evaluate((main) => main.scrollTo({ top: main.scrollHeight }));
      check.clear('settings field', await boxes(page, '.settings-field'), 'voice bar', voiceBar);
      await page.keyboard.press('Escape');

      if (width === 1920) {
        // Windows opened large stay inside when the window is made as small as it goes.
        await openFromTeam(page, 'Finance');
        await page.setViewportSize({ width: 980, height: 640 });
        await poll(async () => (await boxes(page, '.fwin')).filter((w) => !inside(w, { x: 0, y: 0, width: 980, height: 640 })).length).toBe(0);
      }
      expect(check.found).toEqual([]);
    }, 300_000);
  }
});
