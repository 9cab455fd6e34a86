// The mission control panel while a builder streams 200 deltas a second, in Chromium against the
// stand-in and the built interface: the renderer main thread's time per streamed delta (every
// task it ran during the stream, divided by the deltas the panel showed), split by what ran, and
// the frames drawn meanwhile. A few missions in a row, each measured on its own.
//
// Two times per task: on a CPU (what the page's work costs, whatever else the machine runs) and
// wall, which adds the waits: for the GPU process (a frame's commit, a WebGL call that needs its
// answer; with software GL its work runs on the same few cores) and for a CPU on a busy machine.
import { mainThreadTime, PARTS, type MainThreadTime, type Part, type TraceEvent } from './mainThreadTrace.ts';
import { openMainScreen, startMainScreenRig } from './mainScreen.ts';

const ROUNDS = 3;
const DELTA_MS = 5;
const BUILD_DELTAS = 600;
// The stand-in sends three words a delta.
const WORDS_PER_DELTA = 3;

interface Round {
  deltas: number;
  seconds: number;
  time: MainThreadTime;
  frames: number;
  dropped: number;
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? Number.NaN;
const quantile = (sorted: number[], q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? 0;
const words = (text: string) => text.match(/\S+/g)?.length ?? 0;
const ms = (value: number) => value.toFixed(3);

async function main() {
  const rig = await startMainScreenRig();
  const { standin } = rig;
  try {
    const page = await rig.browser.context.newPage();
    await openMainScreen(rig, page);
    await page.getByRole('button', { name: 'Operator', exact: true }).click();
    await page.evaluate(`
      window.frameStamps = [];
      requestAnimationFrame(function tick(now) {
        window.frameStamps.push(now);
        requestAnimationFrame(tick);
      });
    `);
    const cdp = await page.context().newCDPSession(page);
    const shown = async () => (await page.locator('.mc-deliverable').textContent()) ?? '';

    const rounds: Round[] = [];
    for (let round = 0; round < ROUNDS; round++) {
      // A long builder answer at 200 deltas a second; the other roles answer at once.
      const text = Array.from({ length: BUILD_DELTAS * WORDS_PER_DELTA }, (_, i) => (i % 12 === 11 ? 'paragraph.\n\n' : 'word'));
      standin.control.scriptRole('builder', { deltaDelayMs: DELTA_MS, text: text.join(' ') });
      if (round > 0) await page.getByRole('button', { name: '＋ New mission' }).click();
      await page.getByRole('textbox').fill(`Write a long report ${round + 1}: ${'section '.repeat(20)}`);
      await page.getByRole('button', { name: /Launch mission/ }).click();
      await page.locator('.mc-node.working').filter({ hasText: 'BUILD' }).waitFor({ timeout: 60_000 });

      const events: TraceEvent[] = [];
      const collect = ({ value }: { value: object[] }) => events.push(...(value as TraceEvent[]));
      cdp.on('Tracing.dataCollected', collect);
      const wordsBefore = words(await shown());
      const from = (await page.evaluate('performance.now()')) as number;
      await cdp.send('Tracing.start', { categories: 'disabled-by-default-devtools.timeline,devtools.timeline,toplevel,cc,gpu', transferMode: 'ReportEvents' });
      const started = Date.now();
      await page.waitForTimeout(BUILD_DELTAS * DELTA_MS * 0.9);
      const done = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
      await cdp.send('Tracing.end');
      await done;
      const seconds = (Date.now() - started) / 1000;
      cdp.off('Tracing.dataCollected', collect);
      const wordsAfter = words(await shown());
      const to = from + seconds * 1000;
      const stamps = ((await page.evaluate('window.frameStamps')) as number[]).filter((stamp) => stamp >= from && stamp <= to);
      const gaps = stamps.slice(1).map((stamp, index) => stamp - stamps[index]);
      rounds.push({
        deltas: (wordsAfter - wordsBefore) / WORDS_PER_DELTA,
        seconds,
        time: mainThreadTime(events),
        frames: gaps.length,
        dropped: gaps.reduce((sum, gap) => sum + Math.max(0, Math.round(gap / (1000 / 60)) - 1), 0),
      });
      await page.getByRole('button', { name: '■ Stop' }).waitFor({ state: 'detached', timeout: 60_000 });
    }

    const perDelta = (pick: (round: Round) => number) => rounds.map((round) => pick(round) / round.deltas);
    const figure = (values: number[]) => `${ms(median(values)).padStart(6)} (${values.map(ms).join(', ')})`;
    const cpu = perDelta((round) => round.time.total.cpu);
    const wall = perDelta((round) => round.time.total.wall);
    const blocked = perDelta((round) => round.time.byPart.gpuWait.wall);
    const waiting = wall.map((value, index) => value - cpu[index] - blocked[index]);
    const deltas = rounds.reduce((sum, round) => sum + round.deltas, 0);
    const part = (name: Part, kind: 'cpu' | 'wall') => rounds.reduce((sum, round) => sum + round.time.byPart[name][kind], 0) / deltas;
    const tasks = rounds.flatMap((round) => round.time.tasks).sort((a, b) => a.wall - b.wall);
    const longest = tasks.at(-1) ?? { wall: 0, cpu: 0, gpuWait: 0 };

    console.log(
      `builder streaming ${1000 / DELTA_MS} deltas/s; ${ROUNDS} missions, each measured ${median(rounds.map((round) => round.seconds)).toFixed(1)} s; ` +
        `deltas shown: ${rounds.map((round) => round.deltas.toFixed(0)).join(', ')}`,
    );
    console.log('renderer main thread per streamed delta (all its tasks during the stream / deltas shown), ms: median (each run)');
    console.log(`  running on a CPU                          ${figure(cpu)}  target <= 1`);
    console.log(`  wall, busy                                ${figure(wall)}`);
    console.log(`    of it blocked on the GPU process        ${figure(blocked)}`);
    console.log(`    of it waiting for a CPU or other calls  ${figure(waiting)}`);
    console.log('by what ran, ms per delta over all runs (CPU / wall):');
    for (const name of Object.keys(PARTS) as Part[]) {
      console.log(`  ${PARTS[name].padEnd(84)} ${ms(part(name, 'cpu'))} / ${ms(part(name, 'wall'))}`);
    }
    const walls = tasks.map((task) => task.wall);
    console.log(
      `main-thread tasks: ${tasks.length}, median ${quantile(walls, 0.5).toFixed(3)} ms, p99 ${quantile(walls, 0.99).toFixed(2)} ms, ` +
        `longest ${longest.wall.toFixed(1)} ms (${longest.cpu.toFixed(1)} ms on a CPU, ${longest.gpuWait.toFixed(1)} ms waiting for the GPU process), over 50 ms: ${walls.filter((wall) => wall > 50).length}`,
    );
    const frames = rounds.reduce((sum, round) => sum + round.frames, 0);
    const dropped = rounds.reduce((sum, round) => sum + round.dropped, 0);
    console.log(`frames: ${frames} drawn, ${dropped} dropped (against 60 per second)`);
  } finally {
    await rig.close();
  }
}

await main();
