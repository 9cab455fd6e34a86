// The world's shaders on a real GPU stack (Chromium, software WebGL) against their CPU references:
// the orb's shading for single points, every pixel of their sprites, and the veil over the world.
import { expect, it } from 'vitest';
import { useRig } from './harness';

const rig = useRig({ serve: 'modules' });

it('draws what the shading mathematics says, pixel for pixel', async () => {
  const page = await rig.browser.context.newPage();
  await page.goto(`${rig.served.url}/e2e/pages/world-shading.html`);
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

it('lays the veil over the world as the page would, pixel for pixel, and blends additively again after it', async () => {
  const page = await rig.browser.context.newPage();
  await page.goto(`${rig.served.url}/e2e/pages/world-veil.html`);
  await page.waitForFunction(() => typeof window.compareVeil === 'function');
  const { worst, darkest, additiveAfter } = await page.evaluate(() => window.compareVeil());
  // Over white the veil's far edge takes a bit over 40 % off: a veil left out or turned upside down shows.
  expect(darkest).toBeLessThan(155);
  expect(worst).toBeLessThan(2.5);
  expect(additiveAfter).toBe(true);
  await page.close();
});
