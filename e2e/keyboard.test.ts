// The keyboard alone, on the main screen, the chat layer, settings and a panel: Tab reaches every
// control of the screen in reading order, each shows a focus ring that stands out from the
// background behind it, and Enter or Space does what a click does.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { poll, useMainScreen } from './main-screen-page';

const screen = useMainScreen();

interface Stop {
  name: string;
  /** Visible as a ring: an outline, or a shadow it has only while focused. */
  ring: boolean;
  /** Contrast of the ring's colour against what lies behind the element. */
  contrast: number;
}

// What a control is, in the page: what Tab should reach when it is drawn and not disabled.
const CONTROLS = 'button, input, select, textarea, a[href], [role="button"], [role="switch"], [role="tab"], [tabindex]:not([tabindex="-1"])';

/**
 * Presses Tab until the focus comes back to where it started or leaves the page, and answers the
 * stops, and the controls drawn in `scope` that were never reached.
 */
async function walkTab(page: Page, scope: string, limit = 90) {
  await page.evaluate(() => {
    (window as unknown as { tabStops: Element[] }).tabStops = [];
  });
  const stops: Stop[] = [];
  for (let press = 0; press < limit; press++) {
    await page.keyboard.press('Tab');
    const stop = await page.evaluate(() => {
      const element = document.activeElement;
      const seen = (window as unknown as { tabStops: Element[] }).tabStops;
      if (!element || element === document.body || seen.includes(element)) return null;
      seen.push(element);
      const focused = getComputedStyle(element);
      const labelled = (element as HTMLInputElement).labels?.[0]?.textContent;
      const name = (element.getAttribute('aria-label') ?? labelled ?? element.getAttribute('placeholder') ?? element.textContent ?? '').trim();
      return { name, outline: [focused.outlineStyle, parseFloat(focused.outlineWidth), focused.outlineColor], shadow: focused.boxShadow };
    });
    if (!stop) break;
    stops.push({ name: stop.name, ...(await ringOf(page, stop)) });
  }
  const missed = await page.evaluate(
    ([query, controls]) => {
      const seen = (window as unknown as { tabStops: Element[] }).tabStops;
      const drawn = (element: Element) => {
        const style = getComputedStyle(element);
        return element.getClientRects().length > 0 && style.visibility !== 'hidden' && !element.closest('[aria-hidden="true"], [inert]');
      };
      return [...document.querySelectorAll(query)]
        .flatMap((root) => [...root.querySelectorAll(controls)])
        .filter((control) => drawn(control) && !(control as HTMLButtonElement).disabled && !seen.includes(control))
        .map((control) => (control.getAttribute('aria-label') ?? control.textContent ?? control.outerHTML).trim());
    },
    [scope, CONTROLS] as const,
  );
  return { stops, missed };
}

/** Whether the focused element shows a ring, and its contrast against the colour behind the element. */
function ringOf(page: Page, focused: { outline: (string | number)[]; shadow: string }) {
  return page.evaluate((focusedStyle) => {
    const element = document.activeElement as HTMLElement;
    const parse = (colour: string) => {
      const [r, g, b, a = 1] = (colour.match(/[\d.]+/g) ?? []).map(Number);
      return { r, g, b, a };
    };
    const luminance = ({ r, g, b }: { r: number; g: number; b: number }) => {
      const channel = (value: number) => {
        const c = value / 255;
        return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      };
      return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
    };
    let behind = { r: 5, g: 7, b: 6, a: 1 };
    for (let node = element.parentElement; node; node = node.parentElement) {
      const colour = parse(getComputedStyle(node).backgroundColor);
      if (colour.a >= 0.5) {
        behind = colour;
        break;
      }
    }
    const [style, width, outlineColour] = focusedStyle.outline as [string, number, string];
    const outlined = style !== 'none' && width >= 1;
    // The shadow it has without the focus, for an element that draws its ring as a shadow.
    element.blur();
    const shadowUnfocused = getComputedStyle(element).boxShadow;
    element.focus();
    const shadowRing = focusedStyle.shadow !== shadowUnfocused && focusedStyle.shadow !== 'none';
    const ringColour = parse(outlined ? outlineColour : (focusedStyle.shadow.match(/rgba?\([^)]*\)/)?.[0] ?? 'rgb(0,0,0)'));
    const [lighter, darker] = [luminance(ringColour), luminance(behind)].sort((a, b) => b - a);
    return { ring: outlined || shadowRing, contrast: (lighter + 0.05) / (darker + 0.05) };
  }, focused);
}

interface KeyScreen {
  /** What the screen's controls are looked for in. */
  scope: string;
  open(page: Page): Promise<void>;
  /** The names of the Tab stops, in order, from where the focus is once the screen is open. */
  order: (string | RegExp)[];
  /** One control worked by a key: its name, the key, and what must follow. */
  press: [string | RegExp, 'Enter' | ' ', (page: Page) => Promise<unknown>];
}

const RAIL = ['World', 'Team', 'Operator', 'Work', 'Sources', 'Knowledge', 'Inbox', 'Settings'];

const SCREENS: Record<string, KeyScreen> = {
  // The chrome first (command bar, view pill, rail), then the key figures, the voice bar last.
  'main screen': {
    scope: 'body',
    open: async () => {},
    order: [/^Ask Kesto anything/, 'DETAILED', ...RAIL, /^Revenue today/, /^Month/, /^Mail/, /^Awaiting you/, 'Hold to talk'],
    press: [/^Ask Kesto anything/, 'Enter', (page) => page.getByPlaceholder('You are talking to Kesto…').waitFor()],
  },
  // Keys stay inside the layer: from the input to Send and round again.
  'chat layer': {
    scope: '.chat-box',
    open: async (page) => {
      await page.keyboard.press('Control+k');
      await page.getByPlaceholder('You are talking to Kesto…').fill('Hello');
    },
    order: ['Send', 'You are talking to Kesto…'],
    press: ['Send', ' ', () => screen.standin.control.waitForRequest({ method: 'POST', path: '/core/v1/runs' }, 15_000)],
  },
  // The page takes the focus when it opens: its navigation, then the fields of the open tab.
  settings: {
    scope: '.settings-page',
    open: (page) => page.getByRole('button', { name: 'Settings' }).click(),
    order: ['ACCOUNT', 'PERMISSIONS', 'VOICE', '← CLOSE', 'Your name', 'Assistant name', 'Core address', 'Bridge address', 'API key', 'SAVE & CONNECT', 'Hold to talk'],
    press: ['VOICE', 'Enter', (page) => page.locator('.settings-tab.chosen', { hasText: 'VOICE' }).waitFor()],
  },
  'work panel': {
    scope: '.work-panel',
    open: async (page) => {
      await page.getByRole('button', { name: 'Work', exact: true }).click();
      // The goals and automations arrive from the Bridge after the panel opens.
      await page.getByRole('button', { name: 'PAUSE', exact: true }).waitFor();
      await page.getByRole('switch', { name: 'Payout watch' }).waitFor();
    },
    order: ['PAUSE', 'FINISH', 'RESUME', 'FINISH', 'SET A GOAL', 'Run Morning briefing now', 'Morning briefing'],
    press: ['Morning briefing', ' ', () => screen.standin.control.waitForRequest({ method: 'POST', path: '/cron/morning-briefing/pause' }, 15_000)],
  },
};

describe('keyboard', () => {
  it.each(Object.keys(SCREENS))('%s: Tab reaches every control in order, each with a ring that stands out, and a key works it', async (name) => {
    const { scope, open, order, press } = SCREENS[name];
    const page = await screen.open();
    await open(page);
    // The screen has taken the focus before the first Tab.
    await poll(() => page.evaluate((query) => !!document.querySelector(query)?.contains(document.activeElement), scope)).toBe(true);
    const { stops, missed } = await walkTab(page, scope);
    expect(missed).toEqual([]);
    const names = stops.map((stop) => stop.name);
    expect(names.slice(0, order.length)).toEqual(order.map((entry) => (typeof entry === 'string' ? entry : expect.stringMatching(entry))));
    const faint = stops.filter((stop) => !stop.ring || stop.contrast < 3).map((stop) => `${stop.name}: ${stop.ring ? stop.contrast.toFixed(1) : 'no ring'}`);
    expect(faint).toEqual([]);

    const [control, key, outcome] = press;
    const within = page.locator(scope).first();
    const named = { name: control, exact: true };
    await within.getByRole('button', named).or(within.getByRole('switch', named)).focus();
    await page.keyboard.press(key);
    await outcome(page);
  }, 120_000);
});
