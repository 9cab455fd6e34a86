// Asked for less motion, the page holds still: nothing slides in, flows, pulses or blinks, and the
// world's orbs keep their places while the main orb still turns, slowly. Read from the computed
// styles, the page's running animations and the orb matrices the world hands the GPU, beside the
// same screens with motion allowed, which show that each reading sees motion where there is some.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { poll, useMainScreen } from './main-screen-page';
import { PATIENCE_MS } from './page-helpers';

const screen = useMainScreen();

// Runs in the page before its scripts: keeps the main orb's model-view matrix, the world's time and
// every specialist's place in view space from each upload of the orbs' uniform block.
function recordOrbUploads() {
  const SLOT_FLOATS = 128;
  const TIME = 63;
  const uploads: { context: number; t: number; main: number[]; places: number[][] }[] = [];
  // A world started again draws into a context of its own, on a clock of its own.
  const contexts = new WeakMap<WebGL2RenderingContext, number>();
  let made = 0;
  const upload = WebGL2RenderingContext.prototype.bufferSubData as (...args: unknown[]) => void;
  WebGL2RenderingContext.prototype.bufferSubData = function (this: WebGL2RenderingContext, ...args: unknown[]) {
    const [target, , data] = args;
    if (target === this.UNIFORM_BUFFER && data instanceof Float32Array && data.length >= 2 * SLOT_FLOATS) {
      if (!contexts.has(this)) contexts.set(this, ++made);
      const places = [];
      for (let at = SLOT_FLOATS; at + 16 <= data.length; at += SLOT_FLOATS) places.push([...data.slice(at + 12, at + 15)]);
      uploads.push({ context: contexts.get(this)!, t: data[TIME], main: [...data.slice(0, 16)], places });
      if (uploads.length > 400) uploads.shift();
    }
    upload.apply(this, args);
  } as typeof WebGL2RenderingContext.prototype.bufferSubData;
  Object.assign(window, { orbUploads: uploads });
}

interface Upload {
  context: number;
  t: number;
  main: number[];
  places: number[][];
}

/** The angle (radians) the main orb turned from one upload to the other: the view holds still or nearly. */
function turned(a: number[], b: number[]) {
  // Trace of Aᵀ·B over the 3×3 parts of the column-major matrices.
  let trace = 0;
  for (let column = 0; column < 3; column++) for (let row = 0; row < 3; row++) trace += a[4 * column + row] * b[4 * column + row];
  return Math.acos(Math.min(1, Math.max(-1, (trace - 1) / 2)));
}

/**
 * How the world moved over at least 1.5 s: the main orb's turn per second of the world's motion
 * time (a frame moves it by at most 0.1 s, however late it comes) and the orbs' largest shift.
 */
async function worldMotion(page: Page) {
  const uploads = () => page.evaluate(() => (window as unknown as { orbUploads: Upload[] }).orbUploads);
  const { context, t: start } = (await uploads()).at(-1)!;
  const since = async () => (await uploads()).filter((upload) => upload.context === context && upload.t >= start);
  await expect.poll(async () => ((await since()).at(-1)?.t ?? 0) - start, { timeout: 6 * PATIENCE_MS, interval: 250 }).toBeGreaterThan(1.5);
  const frames = await since();
  const [first, last] = [frames[0], frames.at(-1)!];
  const motionTime = frames.slice(1).reduce((sum, frame, i) => sum + Math.min(0.1, frame.t - frames[i].t), 0);
  const shift = Math.max(...first.places.map((place, i) => Math.hypot(...place.map((value, axis) => value - last.places[i][axis]))));
  return { turnPerSecond: turned(first.main, last.main) / motionTime, shift };
}

/** Animations (by name) and transitions (by property) the elements on screen are given, and those running now. */
function motionOnScreen(page: Page) {
  return page.evaluate(() => {
    const given = new Set<string>();
    for (const element of document.querySelectorAll('*')) {
      for (const pseudo of [null, '::before', '::after']) {
        const style = getComputedStyle(element, pseudo);
        for (const name of style.animationName.split(', ')) if (name !== 'none') given.add(name);
        const durations = style.transitionDuration.split(', ');
        style.transitionProperty.split(', ').forEach((property, i) => {
          if (parseFloat(durations[i % durations.length]) > 0) given.add(`transition ${property}`);
        });
      }
    }
    const running = document.getAnimations().filter((animation) => animation.playState === 'running').length;
    return { given: [...given].sort(), running };
  });
}

/** Opens a screen from the rail or the team overlay and reads the motion on it. */
const SCREENS: [string, (page: Page) => Promise<void>][] = [
  ['main screen', async () => {}],
  [
    'specialist windows',
    async (page) => {
      await page.getByRole('button', { name: 'Team' }).click();
      await page.locator('.team-card', { has: page.locator('.team-card-title b', { hasText: /^Finance$/ }) }).click();
      await poll(() => page.locator('.fwin').count()).toBeGreaterThan(0);
    },
  ],
  ['team overlay', (page) => page.getByRole('button', { name: 'Team' }).click()],
  [
    'work panel',
    async (page) => {
      await page.getByRole('button', { name: 'Work', exact: true }).click();
      // The day's river and its flowing dash come with the runs.
      await page.locator('.work-panel .river-line .dash').first().waitFor({ state: 'attached' });
    },
  ],
];

async function openWith(reducedMotion: 'reduce' | 'no-preference') {
  const page = await screen.open();
  // Read once when the world starts: set, then the page loaded again with the recorder in place.
  await page.emulateMedia({ reducedMotion });
  await page.context().addInitScript(recordOrbUploads);
  await page.reload();
  await page.getByText('● CORE').waitFor();
  return page;
}

async function everyScreen(page: Page) {
  const seen: Record<string, { given: string[]; running: number }> = {};
  for (const [name, open] of SCREENS) {
    await open(page);
    seen[name] = await motionOnScreen(page);
    await page.keyboard.press('Escape');
  }
  return seen;
}

describe('reduced motion', () => {
  it('with motion allowed, the readings see the entrances, flowing dashes, pulses and the drifting world', async () => {
    const page = await openWith('no-preference');
    const { turnPerSecond, shift } = await worldMotion(page);
    // Idle, the main orb turns 0.09 rad a second; the orbs drift by tenths of a unit.
    expect(turnPerSecond).toBeGreaterThan(0.06);
    expect(shift).toBeGreaterThan(0.01);
    const seen = await everyScreen(page);
    // The windows slide in by a transition of their transform.
    expect(seen['specialist windows'].given).toEqual(expect.arrayContaining(['transition transform']));
    expect(seen['team overlay'].given).toEqual(expect.arrayContaining(['mint-pulse']));
    expect(seen['work panel'].given).toEqual(expect.arrayContaining(['river-flow', 'mint-pulse']));
    expect(seen['work panel'].running).toBeGreaterThan(0);
  }, 180_000);

  it('asked for less motion, nothing on any screen moves by itself and the world turns slowly in place', async () => {
    const page = await openWith('reduce');
    const { turnPerSecond, shift } = await worldMotion(page);
    // A third of the usual turn; the orbs hold still (float noise aside).
    expect(turnPerSecond).toBeGreaterThan(0.015);
    expect(turnPerSecond).toBeLessThan(0.045);
    expect(shift).toBeLessThan(1e-4);
    const seen = await everyScreen(page);
    expect(seen).toEqual(Object.fromEntries(SCREENS.map(([name]) => [name, { given: [], running: 0 }])));
  }, 180_000);
});
