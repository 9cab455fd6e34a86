// The mission store under load: 8 missions, each with its researcher and strategist streaming
// small deltas (200 a second each in the real case), and one subscriber that reads the snapshot on
// every notify, as a live panel does. Prints the CPU time and the allocation per delta, that is the
// store's append, the notify with its new snapshot, and the subscriber's read.
import { PerformanceObserver } from 'node:perf_hooks';
import { createMissionStore } from '../ui/missions/store.ts';
import type { Mission } from '../ui/missions/vocabulary.ts';

const MISSIONS = 8;
const STEPS = ['researcher', 'strategist'] as const;
const DELTAS_PER_SECOND_PER_STEP = 200;
const STREAMS = MISSIONS * STEPS.length;
/** A step's run ends and the next opens after this many deltas, as roles finish and others start. */
const DELTAS_PER_RUN = 2000;
const TIMED_DELTAS = 160_000;
const ALLOCATION_DELTAS = 20_000;
const ROUNDS = 7;

// Pieces as the run-stream reader hands them over: a word or two. Made once, so that the figures
// hold only what the store itself allocates.
const PIECES = ['Revenue', ' this', ' month', ' is', ' €8,940,', ' up', ' 12.5%', ' on', ' last', ' week.\n'];

const gc = (globalThis as { gc?: () => void }).gc;
if (!gc) throw new Error('run with --expose-gc');

function mission(id: string): Mission {
  return {
    id,
    created: '2025-05-07T09:00:00',
    brief: 'Write the May investor update.',
    business: 'Tandeo',
    title: 'Investor update',
    status: 'working',
    phase: 'research',
    roles: {},
    log: [],
    deliverable: '',
    summary: '',
    error: null,
  };
}

function loadedStore() {
  const never = new AbortController().signal;
  const store = createMissionStore({
    bridge: {
      listMissions: async () => [],
      saveMission: async () => {},
      deleteMission: async () => {},
      fetchRoleTemplates: async () => ({}),
    },
    lifetime: never,
  });
  const ids = Array.from({ length: MISSIONS }, (_, i) => `m-${i + 1}`);
  for (const id of ids) {
    store.putMission(mission(id));
    store.setRunning(id, true);
    for (const step of STEPS) store.openStep(id, step);
  }
  store.setTool(ids[0], 'researcher', 'tandeo_kpis');
  // The panel's subscriber: takes the snapshot and reads the selected mission's live text.
  let seen = 0;
  store.subscribe(() => {
    const snapshot = store.snapshot();
    if (snapshot.live.get('m-3:researcher') !== undefined && snapshot.running.has('m-3')) seen++;
  });
  let delta = 0;
  return {
    /** The next `count` deltas, the streams taking turns as interleaved runs do. */
    stream(count: number): void {
      for (let n = 0; n < count; n++, delta++) {
        const stream = delta % STREAMS;
        const id = ids[stream >> 1];
        const step = STEPS[stream & 1];
        if ((delta / STREAMS) % DELTAS_PER_RUN === 0 && delta > 0) {
          store.closeStep(id, step);
          store.openStep(id, step);
        }
        store.appendLive(id, step, PIECES[delta % PIECES.length]);
      }
    },
    /** Snapshots in which the subscriber found the text it reads. */
    seen: () => seen,
  };
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const load = loadedStore();
load.stream(TIMED_DELTAS); // warm up

const microseconds: number[] = [];
for (let round = 0; round < ROUNDS; round++) {
  const start = process.cpuUsage();
  load.stream(TIMED_DELTAS);
  const { user, system } = process.cpuUsage(start);
  microseconds.push((user + system) / TIMED_DELTAS);
}

// Allocation: the young generation is made large enough (--max-semi-space-size) that no collection
// runs while the deltas stream, so the growth of the heap is what they allocated.
let collections = 0;
const observer = new PerformanceObserver((list) => (collections += list.getEntries().length));
observer.observe({ entryTypes: ['gc'] });
const bytes: number[] = [];
for (let round = 0; round < ROUNDS; round++) {
  gc();
  await new Promise((resolve) => setTimeout(resolve, 0));
  collections = 0;
  const before = process.memoryUsage().heapUsed;
  load.stream(ALLOCATION_DELTAS);
  const after = process.memoryUsage().heapUsed;
  await new Promise((resolve) => setTimeout(resolve, 0));
  if (collections === 0) bytes.push((after - before) / ALLOCATION_DELTAS);
}
observer.disconnect();

const perDelta = median(microseconds);
const loadShare = perDelta * STREAMS * DELTAS_PER_SECOND_PER_STEP / 1e4;
console.log(`${MISSIONS} missions × ${STEPS.length} streaming roles, one subscriber reading the snapshot; median of ${ROUNDS} rounds`);
console.log(`CPU per delta        ${perDelta.toFixed(2)} µs   (target < 20 µs; at ${STREAMS * DELTAS_PER_SECOND_PER_STEP} deltas/s: ${loadShare.toFixed(2)} % of one core)`);
console.log(
  bytes.length > 0
    ? `allocation per delta ${median(bytes).toFixed(0)} B    (target < 1 KB; ${bytes.length} of ${ROUNDS} rounds without a collection)`
    : 'allocation per delta: every round was interrupted by a collection; raise --max-semi-space-size',
);
console.log(`(the subscriber read ${load.seen()} snapshots)`);
