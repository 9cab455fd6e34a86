// Whether the main thread stays free for input while the world runs, in Chromium with software GL
// against the stand-in and the built interface (main screen, ten specialists, window size): the
// lateness of a chain of 10 ms timers while the pointer moves over the world, and Ctrl+K to a
// focused chat input (and to the frame that draws it). Also the world's drawing buffer and frames
// per second meanwhile.
import { openMainScreen, startMainScreenRig } from './mainScreen.ts';

const ROUNDS = 3;
const TIMED_MS = 4000;
const KEY_PRESSES = 5;

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? Number.NaN;
const quantile = (values: number[], q: number) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(q * values.length))] ?? Number.NaN;

async function main() {
  const rig = await startMainScreenRig();
  try {
    const rounds: { lateness: number[]; keys: { focused: number; drawn: number }[]; fps: number; buffer: string }[] = [];
    for (let round = 0; round < ROUNDS; round++) {
      const context = await rig.browser.newContext();
      const page = await context.newPage();
      await openMainScreen(
        rig,
        page,
        `window.worldFrames = 0;
        const clearCanvas = WebGL2RenderingContext.prototype.clear;
        WebGL2RenderingContext.prototype.clear = function (mask) { window.worldFrames++; return clearCanvas.call(this, mask); };`,
      );
      await page.locator('.world canvas').waitFor();

      // The pointer drifting over the world, as a hand on the mouse would.
      let moving = true;
      const drift = (async () => {
        for (let step = 0; moving; step++) {
          await page.mouse.move(640 + 300 * Math.sin(step / 10), 420 + 150 * Math.cos(step / 10));
          await new Promise((resolve) => setTimeout(resolve, 50));
        }
      })();
      await page.waitForTimeout(3000);
      const timed = (await page.evaluate(`new Promise((resolve) => {
        const lateness = [];
        const framesBefore = window.worldFrames;
        const started = performance.now();
        const chain = () => {
          const due = performance.now() + 10;
          setTimeout(() => {
            lateness.push(performance.now() - due);
            if (performance.now() - started < ${TIMED_MS}) return chain();
            const canvas = document.querySelector('.world canvas');
            resolve({
              lateness,
              fps: ((window.worldFrames - framesBefore) * 1000) / (performance.now() - started),
              buffer: canvas.width + 'x' + canvas.height,
            });
          }, 10);
        };
        chain();
      })`)) as { lateness: number[]; fps: number; buffer: string };

      const keys: { focused: number; drawn: number }[] = [];
      for (let press = 0; press < KEY_PRESSES; press++) {
        // Listening before the press: on a busy page an evaluation not waited for may run after it.
        await page.evaluate(`window.chatFocus = new Promise((resolve) => {
          document.activeElement?.blur();
          let pressed = 0;
          addEventListener('keydown', function onKey(event) {
            if (!event.ctrlKey || event.key !== 'k') return;
            pressed = event.timeStamp;
            removeEventListener('keydown', onKey, true);
          }, true);
          document.addEventListener('focusin', function onFocus(event) {
            if (!event.target.closest('.chat-box')) return;
            document.removeEventListener('focusin', onFocus);
            const focused = performance.now() - pressed;
            requestAnimationFrame(() => resolve({ focused, drawn: performance.now() - pressed }));
          });
        }); undefined`);
        await page.keyboard.press('Control+k');
        keys.push((await page.evaluate('window.chatFocus')) as { focused: number; drawn: number });
        await page.keyboard.press('Escape');
        await page.locator('.chat-box').waitFor({ state: 'detached' });
        await page.waitForTimeout(400);
      }
      moving = false;
      await drift;
      rounds.push({ ...timed, keys });
      await context.close();
    }

    const lateness = rounds.map((round) => median(round.lateness));
    console.log(`main screen in Chromium (software GL, 1280x820, 10 specialists), pointer moving over the world, ${ROUNDS} rounds:`);
    console.log(`  timer lateness p50 ${median(lateness).toFixed(1)} ms (rounds: ${lateness.map((ms) => ms.toFixed(1)).join(' ')}; target <= 16), p90 ${median(rounds.map((round) => quantile(round.lateness, 0.9))).toFixed(1)} ms`);
    const keys = rounds.flatMap((round) => round.keys);
    const focused = keys.map((key) => key.focused);
    const drawn = keys.map((key) => key.drawn);
    console.log(`  Ctrl+K to the focused chat input: median ${median(focused).toFixed(0)} ms (presses: ${focused.map((ms) => ms.toFixed(0)).join(' ')}; target <= 100)`);
    console.log(`  ... and to the next frame, which draws it: median ${median(drawn).toFixed(0)} ms (presses: ${drawn.map((ms) => ms.toFixed(0)).join(' ')})`);
    console.log(`  world meanwhile: ${rounds.map((round) => `${round.fps.toFixed(1)} fps at ${round.buffer}`).join(', ')}`);
  } finally {
    await rig.close();
  }
}

await main();
