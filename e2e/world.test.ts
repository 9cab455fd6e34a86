// The world in Chromium with software WebGL: what it draws, how it answers clicks, how it comes
// back from a lost GPU context and what it leaves behind when unmounted.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import type { BrowserContext, Page } from 'playwright-core';
import { repoRoot, useRig } from './harness';
import { DRAWING_LEVELS } from '../ui/world/framePace';
import { VEIL } from '../ui/world/veil';
import { PATIENCE_MS } from './page-helpers';

const WIDTH = 720;
const HEIGHT = 450;
const artifacts = join(repoRoot, 'e2e/artifacts');
const patiently = { timeout: PATIENCE_MS };

const rig = useRig({ serve: 'modules' });
let page: Page;

// Counts what the page creates and releases: GPU objects, window listeners and frame requests.
function trackResources() {
  const live = new Map<string, number>();
  const bump = (kind: string, by: number) => live.set(kind, (live.get(kind) ?? 0) + by);
  const proto = WebGL2RenderingContext.prototype as unknown as Record<string, (...args: unknown[]) => unknown>;
  // Objects made for the scene's geometry and materials; the renderer's own fixed textures and
  // framebuffers go with its context.
  for (const kind of ['Buffer', 'Program', 'VertexArray']) {
    const create = proto[`create${kind}`];
    const remove = proto[`delete${kind}`];
    proto[`create${kind}`] = function (this: unknown, ...args: unknown[]) {
      bump(kind, 1);
      return create.apply(this, args);
    };
    proto[`delete${kind}`] = function (this: unknown, ...args: unknown[]) {
      if (args[0]) bump(kind, -1);
      return remove.apply(this, args);
    };
  }
  const add = window.addEventListener.bind(window);
  const drop = window.removeEventListener.bind(window);
  // The world's only window listener; the page's tooling adds others of its own.
  window.addEventListener = (type: string, ...rest: unknown[]) => {
    if (type === 'resize') bump(`window ${type}`, 1);
    return (add as (...a: unknown[]) => void)(type, ...rest);
  };
  window.removeEventListener = (type: string, ...rest: unknown[]) => {
    if (type === 'resize') bump(`window ${type}`, -1);
    return (drop as (...a: unknown[]) => void)(type, ...rest);
  };
  const request = window.requestAnimationFrame.bind(window);
  let frames = 0;
  window.requestAnimationFrame = (callback) => request((now) => (frames++, callback(now)));
  const contexts: WebGL2RenderingContext[] = [];
  const getContext = HTMLCanvasElement.prototype.getContext as (...args: unknown[]) => unknown;
  HTMLCanvasElement.prototype.getContext = function (this: HTMLCanvasElement, ...args: unknown[]) {
    const context = getContext.apply(this, args);
    if (context instanceof WebGL2RenderingContext && !contexts.includes(context)) contexts.push(context);
    return context;
  } as typeof HTMLCanvasElement.prototype.getContext;
  (window as unknown as { resources: () => object }).resources = () => ({
    live: Object.fromEntries(live),
    frames,
    contextsHeld: contexts.filter((context) => !context.isContextLost()).length,
    contextsMade: contexts.length,
  });
}

beforeAll(async () => {
  mkdirSync(artifacts, { recursive: true });
  await rig.browser.context.addInitScript(trackResources);
});

afterAll(async () => {
  await shared?.close();
});

async function openWorld(context: BrowserContext = rig.browser.context) {
  page = await context.newPage();
  await page.setViewportSize({ width: WIDTH, height: HEIGHT });
  await page.goto(`${rig.served.url}/e2e/pages/world.html`);
  await page.waitForSelector('.world canvas');
  await waitFrames(3);
}

// Loading a page costs seconds of software rendering; tests that leave the world running share one.
let shared: Page | undefined;
async function sharedWorld() {
  if (!shared) {
    await openWorld();
    shared = page;
  }
  page = shared;
  await page.evaluate(() => {
    window.worldPage.set({ kestoState: 'idle', detailed: true });
    window.worldPage.focusCalls.length = 0;
  });
  await waitFrames(2);
}

function waitFrames(count: number) {
  return page.evaluate(
    (n) =>
      new Promise<void>((done) => {
        const step = (left: number) => (left === 0 ? done() : requestAnimationFrame(() => step(left - 1)));
        step(n);
      }),
    count,
  );
}

/** Mean colour of the lit pixels around the centre, and the share of lit pixels there. */
async function centreOfScreenshot(png: Buffer) {
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d')!;
    context.drawImage(image, 0, 0);
    const size = 120;
    const pixels = context.getImageData(image.width / 2 - size / 2, image.height / 2 - size / 2, size, size).data;
    let lit = 0;
    const sum = [0, 0, 0];
    for (let i = 0; i < pixels.length; i += 4) {
      if (pixels[i] + pixels[i + 1] + pixels[i + 2] < 60) continue;
      lit++;
      for (let c = 0; c < 3; c++) sum[c] += pixels[i + c];
    }
    return { share: lit / (size * size), mean: sum.map((v) => v / Math.max(1, lit)) };
  }, png.toString('base64'));
}

async function labelBox(name: string) {
  const box = await page.getByText(name, { exact: true }).boundingBox();
  if (!box) throw new Error(`no label ${name}`);
  return box;
}

const focusCalls = () => page.evaluate(() => window.worldPage.focusCalls.splice(0));

/**
 * A click at a point, pressed and released by the page's own clock: the input events are
 * dispatched in the page, so a machine busy with software rendering cannot stretch a quick click
 * past the world's limit for one, and a long press lasts `holdMs` as the page counts time.
 */
function clickAt(x: number, y: number, holdMs = 0) {
  return page.evaluate(
    async ({ x, y, holdMs }) => {
      const target = document.elementFromPoint(x, y)!;
      const fire = (type: string, Event: typeof MouseEvent) =>
        target.dispatchEvent(
          new Event(type, {
            bubbles: true,
            cancelable: true,
            composed: true,
            clientX: x,
            clientY: y,
            button: 0,
            buttons: type.endsWith('down') ? 1 : 0,
            ...(Event === PointerEvent ? { pointerId: 1, pointerType: 'mouse', isPrimary: true } : {}),
          }),
        );
      fire('pointerdown', PointerEvent);
      fire('mousedown', MouseEvent);
      if (holdMs > 0) await new Promise((done) => setTimeout(done, holdMs));
      fire('pointerup', PointerEvent);
      fire('mouseup', MouseEvent);
      fire('click', PointerEvent);
    },
    { x, y, holdMs },
  );
}

it('draws the orb and the ten labels, in every assistant state', async () => {
  await sharedWorld();
  const labels = page.locator('.wlabel');
  await expect.poll(() => labels.count(), patiently).toBe(10);
  const opacities = await labels.evaluateAll((all) => all.map((label) => Number(getComputedStyle(label).opacity)));
  // Dim labels show at 0.35, less where the veil the world draws under them is darkest.
  expect(Math.min(...opacities)).toBeGreaterThanOrEqual(0.35 * (1 - VEIL.outerOpacity / 255) - 0.01);
  // The page's own veil gives way while the world draws one.
  expect(await page.evaluate(() => document.documentElement.dataset.worldVeil)).toBe('drawn');
  expect(await page.locator('.wlabel.dim').count()).toBe(4);

  // Colours ease 4 % per frame, so each state is looked at after 30 frames, on its way.
  let idleGreen = 0;
  for (const state of ['idle', 'offline', 'thinking', 'listening', 'speaking'] as const) {
    await page.evaluate((s) => window.worldPage.set({ kestoState: s }), state);
    await waitFrames(30);
    const shot = await page.screenshot({ path: join(artifacts, `world-${state}.png`) });
    const centre = await centreOfScreenshot(shot);
    expect(centre.share, state).toBeGreaterThan(0.2);
    const [r, g] = centre.mean;
    if (state === 'idle') idleGreen = g - r;
    if (state === 'offline') expect(g - r, state).toBeLessThan(idleGreen - 15);
    else expect(g, state).toBeGreaterThan(r);
  }
});

it('reads the voice level every frame, except while thinking', async () => {
  await sharedWorld();
  const calls = () => page.evaluate(() => window.worldPage.levelCalls);
  const before = await calls();
  await waitFrames(5);
  expect(await calls()).toBeGreaterThanOrEqual(before + 4);
  await page.evaluate(() => window.worldPage.set({ kestoState: 'thinking' }));
  await waitFrames(2);
  const thinking = await calls();
  await waitFrames(5);
  expect(await calls()).toBe(thinking);
});

it('opens a specialist on a quick click and closes on a click into empty space, ignoring long presses', async () => {
  await sharedWorld();
  // Labels keep right of the rail, so at the usual width Finance's stands beside its orb rather than
  // under it; a wider window brings the orb in and the label back under it.
  const wide = 2 * WIDTH;
  await page.setViewportSize({ width: wide, height: HEIGHT });
  await waitFrames(3);
  const finance = await labelBox('Finance');
  // The label hangs 1.35 units below its orb's centre; Finance floats 14 units from the camera.
  const pixelsPerUnit = HEIGHT / 2 / (14 * Math.tan((19 * Math.PI) / 180));
  const orbX = finance.x + finance.width / 2;
  const orbY = finance.y + finance.height / 2 - 1.35 * pixelsPerUnit;
  try {
    await clickAt(orbX, orbY);
    expect(await focusCalls()).toEqual(['financien']);

    await clickAt(wide / 2, 12);
    expect(await focusCalls()).toEqual([null]);

    await clickAt(orbX, orbY, 300);
    expect(await focusCalls()).toEqual([]);
  } finally {
    await page.setViewportSize({ width: WIDTH, height: HEIGHT });
    await waitFrames(3);
  }

  // A click on a label: first the orb test under the pointer, then the label itself.
  const label = await labelBox('Ops · Tandeo');
  await clickAt(label.x + label.width / 2, label.y + label.height / 2);
  expect((await focusCalls()).at(-1)).toBe('ops-tandeo');
});

it('keeps the labels out of reach in simple view', async () => {
  await sharedWorld();
  await page.evaluate(() => window.worldPage.set({ detailed: false }));
  await waitFrames(2);
  await expect.poll(() => page.locator('.wlabels').evaluate((layer) => getComputedStyle(layer).opacity), patiently).toBe('0');
  const label = await labelBox('Finance');
  await clickAt(label.x + label.width / 2, label.y + label.height / 2);
  expect(await focusCalls()).not.toContain('financien');
});

it('draws its first frame without multisampling and multisamples from the next', async () => {
  // Making and resolving the multisampled buffer is most of a software renderer's first frame.
  const context = await rig.browser.newContext();
  await context.addInitScript(() => {
    const calls: string[] = [];
    (window as unknown as { frameCalls: string[] }).frameCalls = calls;
    const proto = WebGL2RenderingContext.prototype;
    const { clear, blitFramebuffer } = proto;
    proto.clear = function (this: WebGL2RenderingContext, ...args: Parameters<typeof clear>) {
      calls.push('clear');
      return clear.apply(this, args);
    };
    proto.blitFramebuffer = function (this: WebGL2RenderingContext, ...args: Parameters<typeof blitFramebuffer>) {
      calls.push('resolve');
      return blitFramebuffer.apply(this, args);
    };
  });
  await openWorld(context);
  const calls = await page.evaluate(() => (window as unknown as { frameCalls: string[] }).frameCalls.slice(0, 5));
  expect(calls).toEqual(['clear', 'clear', 'resolve', 'clear', 'resolve']);
  await context.close();
});

it('follows the size of its container, drawing it at one of its levels', async () => {
  await sharedWorld();
  // The shown size, and the drawing size as the share of it that the level in use draws.
  const sizes = () =>
    page.locator('canvas').evaluate((canvas: HTMLCanvasElement) => [canvas.clientWidth, canvas.clientHeight, canvas.width, canvas.height]);
  const drawnAtALevel = ([width, height, drawnWidth, drawnHeight]: number[]) =>
    DRAWING_LEVELS.some(({ scale }) => drawnWidth === Math.floor(width * scale) && drawnHeight === Math.floor(height * scale));
  for (const [width, height] of [[600, 380], [WIDTH, HEIGHT]]) {
    await page.setViewportSize({ width, height });
    await expect.poll(sizes, patiently).toEqual(expect.arrayContaining([width, height]));
    const shown = await sizes();
    expect(shown.slice(0, 2)).toEqual([width, height]);
    expect(drawnAtALevel(shown), String(shown)).toBe(true);
  }
});

/**
 * A world with a clock of its own, so the page's timers move only when the test moves them, whose
 * canvas has just lost its GPU context; it comes back `restoreAfterMs` later when that is given.
 */
async function worldLosingContext(restoreAfterMs?: number) {
  const context = await rig.browser.newContext();
  await context.clock.install();
  await openWorld(context);
  await context.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000);
  await page.evaluate((restoreAfter) => {
    const canvas = document.querySelector('canvas')!;
    canvas.dataset.first = 'yes';
    const lose = canvas.getContext('webgl2')!.getExtension('WEBGL_lose_context')!;
    canvas.addEventListener('webglcontextlost', () => {
      canvas.dataset.lost = 'yes';
      if (restoreAfter !== undefined) setTimeout(() => lose.restoreContext(), restoreAfter);
    });
    canvas.addEventListener('webglcontextrestored', () => (canvas.dataset.restored = 'yes'));
    lose.loseContext();
  }, restoreAfterMs);
  await page.waitForSelector('canvas[data-lost]');
  return context;
}

const canvasesMarkedFirst = () => page.locator('canvas').evaluateAll((all) => all.map((canvas) => canvas.dataset.first));

it('builds the world again when the GPU context stays lost for four seconds', async () => {
  const context = await worldLosingContext();
  await context.clock.fastForward(3999);
  expect(await canvasesMarkedFirst()).toEqual(['yes']);
  await context.clock.fastForward(2);
  expect(await canvasesMarkedFirst()).toEqual([undefined]);

  await context.clock.resume();
  await waitFrames(2);
  expect(await page.locator('.wlabel').count()).toBe(10);
  await context.close();
});

it('keeps the world and draws it again when a lost GPU context comes back in time', async () => {
  const context = await worldLosingContext(500);
  await context.clock.fastForward(600);
  await page.waitForSelector('canvas[data-restored]');
  await context.clock.fastForward(4000);
  expect(await canvasesMarkedFirst()).toEqual(['yes']);

  await context.clock.resume();
  await waitFrames(3);
  const centre = await centreOfScreenshot(await page.screenshot({ path: join(artifacts, 'world-restored.png') }));
  expect(centre.share).toBeGreaterThan(0.2);
  await context.close();
});

it('takes a new team on the context it has, releasing what the old team held', async () => {
  await openWorld();
  type Resources = { live: Record<string, number>; contextsHeld: number; contextsMade: number };
  const resources = () => page.evaluate(() => (window as unknown as { resources: () => Resources }).resources());
  const before = await resources();
  await page.evaluate(() =>
    window.worldPage.set({ team: [...window.worldPage.props.team, { id: 'seo', name: 'SEO', desc: '', hue: 150, custom: true }] }),
  );
  await expect.poll(() => page.locator('.wlabel').count(), patiently).toBe(11);
  await waitFrames(3);
  const after = await resources();
  expect([after.contextsMade, after.contextsHeld]).toEqual([1, 1]);
  expect(after.live.Program).toBe(before.live.Program);
  const centre = await centreOfScreenshot(await page.screenshot());
  expect(centre.share).toBeGreaterThan(0.2);
  await page.close();
});

it('releases GPU objects, listeners and frames when unmounted', async () => {
  await openWorld();
  await page.evaluate(() => window.worldPage.unmount());
  type Resources = { live: Record<string, number>; frames: number; contextsHeld: number };
  const after = await page.evaluate(() => (window as unknown as { resources: () => Resources }).resources());
  // Every frame from here on is one of these five, counted like the world's own.
  await waitFrames(5);
  const later = await page.evaluate(() => (window as unknown as { resources: () => Resources }).resources());
  expect(Object.entries(after.live).filter(([, count]) => count !== 0)).toEqual([]);
  expect(after.live.Program).toBeDefined();
  expect(after.contextsHeld).toBe(0);
  expect(later.frames).toBe(after.frames + 5);
  expect(await page.locator('.world, canvas, .wlabel').count()).toBe(0);
  expect(await page.evaluate(() => document.documentElement.dataset.worldVeil)).toBeUndefined();
  await page.close();
});
