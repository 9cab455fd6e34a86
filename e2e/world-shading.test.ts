// The orb's shaders on a real GPU stack (Chromium, software WebGL) against the CPU reference of
// the shading mathematics: single points, every pixel of their sprites.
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
