// The mission control panel while a builder streams 200 deltas a second, in Chromium against the
// stand-in and the built interface: main-thread time per streamed delta (all main-thread work
// during the build divided by the deltas, and the longest single task), and frames dropped.
import { openMainScreen, startMainScreenRig } from './mainScreen.ts';

const DELTA_MS = 5;
const BUILD_DELTAS = 600;

interface TraceEvent {
  name: string;
  ph: string;
  dur?: number;
  /** Time the thread ran, which other processes on a busy machine do not stretch. */
  tdur?: number;
  ts: number;
  tid: number;
}

const quantile = (sorted: number[], q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? 0;

async function main() {
  const rig = await startMainScreenRig();
  const { standin } = rig;
  try {
    const page = await rig.browser.context.newPage();
    await openMainScreen(rig, page);
    await page.getByRole('button', { name: 'Operator', exact: true }).click();

    // A long builder answer at 200 deltas a second; the other roles answer at once.
    const words = Array.from({ length: BUILD_DELTAS * 3 }, (_, i) => (i % 12 === 11 ? 'paragraph.\n\n' : 'word'));
    standin.control.scriptRole('builder', { deltaDelayMs: DELTA_MS, text: words.join(' ') });
    await page.getByRole('textbox').fill(`Write a long report: ${'section '.repeat(20)}`);
    await page.getByRole('button', { name: /Launch mission/ }).click();
    await page.locator('.mc-node.working').filter({ hasText: 'BUILD' }).waitFor({ timeout: 60_000 });

    const cdp = await page.context().newCDPSession(page);
    const events: TraceEvent[] = [];
    cdp.on('Tracing.dataCollected', ({ value }) => events.push(...(value as TraceEvent[])));
    await page.evaluate(`
      window.frameStamps = [];
      requestAnimationFrame(function tick(now) {
        window.frameStamps.push(now);
        requestAnimationFrame(tick);
      });
    `);
    const liveLength = async () => ((await page.locator('.mc-deliverable').textContent()) ?? '').length;
    const startLength = await liveLength();
    await cdp.send('Tracing.start', { categories: 'disabled-by-default-devtools.timeline,devtools.timeline', transferMode: 'ReportEvents' });
    const started = Date.now();
    await page.waitForTimeout(BUILD_DELTAS * DELTA_MS);
    const seconds = (Date.now() - started) / 1000;
    const done = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
    await cdp.send('Tracing.end');
    await done;
    const grownBy = (await liveLength()) - startLength;
    const frames = (await page.evaluate('window.frameStamps')) as number[];

    // The renderer's main thread is the one that ran the most timeline tasks.
    const tasks = events.filter((event) => event.name === 'RunTask' && event.ph === 'X' && event.dur !== undefined);
    const byThread = new Map<number, TraceEvent[]>();
    for (const task of tasks) byThread.set(task.tid, [...(byThread.get(task.tid) ?? []), task]);
    const mainTasks = [...byThread.values()].sort((a, b) => b.length - a.length)[0] ?? [];
    const durations = mainTasks.map((task) => task.dur! / 1000).sort((a, b) => a - b);
    const busyMs = durations.reduce((sum, ms) => sum + ms, 0);
    const cpuMs = mainTasks.reduce((sum, task) => sum + (task.tdur ?? 0) / 1000, 0);
    const deltas = Math.round((seconds * 1000) / DELTA_MS);
    const intervals = frames.slice(1).map((stamp, index) => stamp - frames[index]);
    const dropped = intervals.reduce((sum, gap) => sum + Math.max(0, Math.round(gap / (1000 / 60)) - 1), 0);

    console.log(`builder streaming ${1000 / DELTA_MS} deltas/s for ${seconds.toFixed(1)} s (~${deltas} deltas; deliverable grew ${grownBy} characters)`);
    console.log(`main thread busy ${busyMs.toFixed(0)} ms = ${(busyMs / deltas).toFixed(3)} ms per delta (target <= 1)`);
    console.log(`  of it running on a CPU ${cpuMs.toFixed(0)} ms = ${(cpuMs / deltas).toFixed(3)} ms per delta`);
    console.log(`main-thread tasks: ${durations.length}, median ${quantile(durations, 0.5).toFixed(3)} ms, p99 ${quantile(durations, 0.99).toFixed(2)} ms, longest ${(durations.at(-1) ?? 0).toFixed(1)} ms, over 50 ms: ${durations.filter((ms) => ms > 50).length}`);
    console.log(`frames: ${frames.length} drawn, ${dropped} dropped (against 60 per second)`);
  } finally {
    await rig.close();
  }
}

await main();
