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

type Variant = 'open' | 'closed';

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
    const operator = page.getByRole('button', { name: 'Operator', exact: true });
    await operator.click();
    await page.evaluate(`
      window.frameStamps = [];
      requestAnimationFrame(function tick(now) {
        window.frameStamps.push(now);
        requestAnimationFrame(tick);
      });
    `);
    const cdp = await page.context().newCDPSession(page);
    const shownWords = async () => ({ words: words((await page.locator('.mc-deliverable').textContent()) ?? ''), at: Date.now() });

    const rounds: Record<Variant, Round[]> = { open: [], closed: [] };
    for (let round = 0; round < 2 * ROUNDS; round++) {
      const variant: Variant = round % 2 === 0 ? 'open' : 'closed';
      // A long builder answer at 200 deltas a second; the other roles answer at once.
      // Longer than the measuring, which closing and reopening the panel would otherwise outlast.
      const text = Array.from({ length: 4 * BUILD_DELTAS * WORDS_PER_DELTA }, (_, i) => (i % 12 === 11 ? 'paragraph.\n\n' : 'word'));
      standin.control.scriptRole('builder', { deltaDelayMs: DELTA_MS, text: text.join(' ') });
      if (round > 0) await page.getByRole('button', { name: '＋ New mission' }).click();
      await page.getByRole('textbox').fill(`Write a long report ${round + 1}: ${'section '.repeat(20)}`);
      await page.getByRole('button', { name: /Launch mission/ }).click();
      await page.locator('.mc-node.working').filter({ hasText: 'BUILD' }).waitFor({ timeout: 60_000 });

      const before = await shownWords();
      if (variant === 'closed') {
        await page.getByRole('button', { name: 'Close', exact: true }).click();
        await page.locator('.mc-plane').waitFor({ state: 'detached' });
      }
      const events: TraceEvent[] = [];
      const collect = ({ value }: { value: object[] }) => events.push(...(value as TraceEvent[]));
      cdp.on('Tracing.dataCollected', collect);
      const from = (await page.evaluate('performance.now()')) as number;
      await cdp.send('Tracing.start', { categories: 'disabled-by-default-devtools.timeline,devtools.timeline,toplevel,cc,gpu', transferMode: 'ReportEvents' });
      const started = Date.now();
      await page.waitForTimeout(BUILD_DELTAS * DELTA_MS);
      const done = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
      await cdp.send('Tracing.end');
      await done;
      const seconds = (Date.now() - started) / 1000;
      cdp.off('Tracing.dataCollected', collect);
      if (variant === 'closed') {
        // Reopened on its list; the newest mission is the first.
        await operator.click();
        await page.locator('.mc-list-pick').first().click();
      }
      const after = await shownWords();
      const to = from + seconds * 1000;
      const stamps = ((await page.evaluate('window.frameStamps')) as number[]).filter((stamp) => stamp >= from && stamp <= to);
      const gaps = stamps.slice(1).map((stamp, index) => stamp - stamps[index]);
      rounds[variant].push({
        // The deltas between the two readings of the text, in the share of that time traced.
        deltas: ((after.words - before.words) / WORDS_PER_DELTA) * ((seconds * 1000) / (after.at - before.at)),
        seconds,
        time: mainThreadTime(events),
        frames: gaps.length,
        dropped: gaps.reduce((sum, gap) => sum + Math.max(0, Math.round(gap / (1000 / 60)) - 1), 0),
      });
      // Stopped once measured, unless a slow machine let it finish meanwhile.
      const stop = page.getByRole('button', { name: '■ Stop' });
      if (await stop.click({ timeout: 2000 }).then(() => true, () => false)) {
        await page.getByRole('dialog').getByRole('button', { name: 'Stop' }).click();
      }
      await stop.waitFor({ state: 'detached', timeout: 60_000 });
    }
    report(rounds);
  } finally {
    await rig.close();
  }
}

function report(rounds: Record<Variant, Round[]>) {
  const perDelta = (variant: Variant, pick: (round: Round) => number) => rounds[variant].map((round) => pick(round) / round.deltas);
  const figure = (values: number[]) => `${ms(median(values)).padStart(6)} (${values.map(ms).join(', ')})`;
  const times = (variant: Variant) => {
    const cpu = perDelta(variant, (round) => round.time.total.cpu);
    const wall = perDelta(variant, (round) => round.time.total.wall);
    const blocked = perDelta(variant, (round) => round.time.byPart.gpuWait.wall);
    return { cpu, wall, blocked, waiting: wall.map((value, index) => value - cpu[index] - blocked[index]) };
  };
  const open = times('open');
  const closed = times('closed');
  const all = [...rounds.open, ...rounds.closed];

  console.log(
    `builder streaming ${1000 / DELTA_MS} deltas/s; ${ROUNDS} missions with the panel open and ${ROUNDS} with it closed, in turn, ` +
      `each measured ${median(all.map((round) => round.seconds)).toFixed(1)} s; deltas: ${all.map((round) => round.deltas.toFixed(0)).join(', ')}`,
  );
  console.log('renderer main thread per streamed delta (all its tasks during the stream / the deltas), ms: median (each run)');
  console.log(`  panel open, running on a CPU              ${figure(open.cpu)}  target <= 1`);
  console.log(`  panel open, wall (busy)                   ${figure(open.wall)}`);
  console.log(`    of it blocked on the GPU process        ${figure(open.blocked)}`);
  console.log(`    of it waiting for a CPU or other calls  ${figure(open.waiting)}`);
  console.log(`  panel closed, running on a CPU            ${figure(closed.cpu)}`);
  console.log(`  panel closed, wall (busy)                 ${figure(closed.wall)}`);
  console.log(`    of it blocked on the GPU process        ${figure(closed.blocked)}`);
  console.log(`  the panel's own share, on a CPU (open - closed, medians)  ${ms(median(open.cpu) - median(closed.cpu))}`);

  const deltas = rounds.open.reduce((sum, round) => sum + round.deltas, 0);
  const part = (name: Part, kind: 'cpu' | 'wall') => rounds.open.reduce((sum, round) => sum + round.time.byPart[name][kind], 0) / deltas;
  console.log('panel open, by what ran, ms per delta over its runs (CPU / wall):');
  for (const name of Object.keys(PARTS) as Part[]) {
    console.log(`  ${PARTS[name].padEnd(84)} ${ms(part(name, 'cpu'))} / ${ms(part(name, 'wall'))}`);
  }
  for (const variant of ['open', 'closed'] as const) {
    const tasks = rounds[variant].flatMap((round) => round.time.tasks).sort((a, b) => a.wall - b.wall);
    const walls = tasks.map((task) => task.wall);
    const longest = tasks.at(-1) ?? { wall: 0, cpu: 0, gpuWait: 0 };
    const frames = rounds[variant].reduce((sum, round) => sum + round.frames, 0);
    const dropped = rounds[variant].reduce((sum, round) => sum + round.dropped, 0);
    console.log(
      `panel ${variant}: ${tasks.length} main-thread tasks, median ${quantile(walls, 0.5).toFixed(3)} ms, p99 ${quantile(walls, 0.99).toFixed(2)} ms, ` +
        `longest ${longest.wall.toFixed(1)} ms (${longest.cpu.toFixed(1)} on a CPU, ${longest.gpuWait.toFixed(1)} blocked on the GPU process), ` +
        `over 50 ms: ${walls.filter((wall) => wall > 50).length}; frames ${frames} drawn, ${dropped} dropped (against 60 per second)`,
    );
  }
}

await main();
