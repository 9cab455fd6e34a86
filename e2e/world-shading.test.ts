// The orb's shaders on a real GPU stack (Chromium, software WebGL) against the CPU reference of
// the shading mathematics: single points, every pixel of their sprites.
import { afterAll, beforeAll, expect, it } from 'vitest';
import { launchBrowser, serveModules, type LaunchedBrowser, type Served } from './harness';

let browser: LaunchedBrowser;
let served: Served;

beforeAll(async () => {
  browser = await launchBrowser();
  served = await serveModules();
});

afterAll(async () => {
  await served?.close();
  await browser?.close();
});

it('draws what the shading mathematics says, pixel for pixel', async () => {
  const page = await browser.context.newPage();
  await page.goto(`${served.url}/e2e/pages/world-shading.html`);
  await page.waitForFunction(() => typeof window.compareShading === 'function');
  const { targetType, results } = await page.evaluate(() => window.compareShading());
  // Half floats keep about three decimal digits.
  const tolerance = targetType === 'float' ? 1e-3 : 3e-3;
  for (const result of results) {
    expect(result.drawn, result.name).toBeGreaterThan(400);
    expect(result.compared, result.name).toBeGreaterThan(2000);
    expect(result.worst, result.name).toBeLessThan(tolerance);
  }
  await page.close();
});
