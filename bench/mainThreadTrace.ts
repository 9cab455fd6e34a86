// The renderer's main thread in a Chromium trace (devtools.timeline categories), its time split
// by what ran. Every event's own time (its duration less its children's) goes to the nearest
// enclosing event that says what it is, or else to what started its task.

export interface TraceEvent {
  name: string;
  ph: string;
  /** Wall time, µs. */
  dur?: number;
  /** Time the thread ran on a CPU, µs; other processes on a busy machine do not stretch it. */
  tdur?: number;
  ts: number;
  pid: number;
  tid: number;
  args?: { data?: { url?: string } };
}

export const PARTS = {
  stream: 'stream reader, mission store and its listeners',
  panel: "the panel's own script (its renders)",
  world: "animation frames (the world's draw, the voice bar's wave)",
  style: 'style and layout',
  frame: 'paint, compositing and commit',
  gc: 'garbage collection',
  other: 'other (scheduler, other timers, input, messages)',
  gpuWait: 'blocked on the GPU process (frame commits, WebGL calls that wait for its answer)',
} as const;

export type Part = keyof typeof PARTS;

export interface Time {
  wall: number;
  cpu: number;
}

export interface MainThreadTime {
  /** All the main thread's tasks, ms. */
  total: Time;
  byPart: Record<Part, Time>;
  tasks: { wall: number; cpu: number; gpuWait: number }[];
}

interface Node {
  event: TraceEvent;
  children: Node[];
}

const GC = /^(MinorGC|MajorGC|V8\.GC|BlinkGC|CppGC)/;
const STYLE_AND_LAYOUT = new Set(['UpdateLayoutTree', 'Layout']);
const FRAME = new Set(['ProxyMain::BeginMainFrame', 'Paint', 'PrePaint', 'Layerize', 'UpdateLayer', 'Commit', 'PaintImage']);
// A commit waits for the compositor, which waits for the GPU process; a WebGL call that needs an
// answer (an error check, a buffer's status after a resize) waits for it to run everything queued.
const GPU_WAIT = /^(LayerTreeHost::WaitForCommitCompletion|ImplementationBase::WaitForCmd|CommandBuffer(Helper|ProxyImpl)::(Wait|Finish))/;
// The build names a chunk after the module that loads it on demand.
const PANEL_CHUNK = /\/MissionPanel-[\w-]+\.js$/;

/** What an event is, if it says so itself; `inFrameCallback` when it runs under an animation frame. */
function ownPart(event: TraceEvent, inFrameCallback: boolean): Part | undefined {
  if (GC.test(event.name)) return 'gc';
  if (GPU_WAIT.test(event.name)) return 'gpuWait';
  if (STYLE_AND_LAYOUT.has(event.name)) return 'style';
  if (FRAME.has(event.name)) return 'frame';
  if (isPanelScript(event)) return 'panel';
  if (event.name === 'FunctionCall' && inFrameCallback) return 'world';
  return undefined;
}

const isPanelScript = (event: TraceEvent) => event.name === 'FunctionCall' && PANEL_CHUNK.test(event.args?.data?.url ?? '');

function some(node: Node, test: (node: Node) => boolean): boolean {
  return test(node) || node.children.some((child) => some(child, test));
}

/** What started a task: data arriving on a stream, a timer of the panel's (with the work it queued
 * for the end of the task), or anything else. */
function taskPart(task: Node): Part {
  if (some(task, (node) => node.event.name === 'SimpleWatcher::OnHandleReady')) return 'stream';
  const panelTimer = (node: Node) => node.event.name === 'TimerFire' && some(node, (inner) => isPanelScript(inner.event));
  return some(task, panelTimer) ? 'panel' : 'other';
}

function nest(events: TraceEvent[]): Node[] {
  const sorted = [...events].sort((a, b) => a.ts - b.ts || b.dur! - a.dur!);
  const roots: Node[] = [];
  const open: Node[] = [];
  for (const event of sorted) {
    const node = { event, children: [] };
    while (open.length > 0 && open.at(-1)!.event.ts + open.at(-1)!.event.dur! <= event.ts) open.pop();
    if (open.length > 0) open.at(-1)!.children.push(node);
    else roots.push(node);
    open.push(node);
  }
  return roots;
}

/** The main thread is the renderer thread that ran the most tasks. */
function mainThread(events: TraceEvent[]): TraceEvent[] {
  const counts = new Map<string, number>();
  const key = (event: TraceEvent) => `${event.pid}:${event.tid}`;
  for (const event of events) if (event.name === 'RunTask') counts.set(key(event), (counts.get(key(event)) ?? 0) + 1);
  const busiest = [...counts].sort((a, b) => b[1] - a[1])[0]?.[0];
  return events.filter((event) => key(event) === busiest && event.ph === 'X' && event.dur !== undefined);
}

export function mainThreadTime(events: TraceEvent[]): MainThreadTime {
  const byPart = Object.fromEntries(Object.keys(PARTS).map((part) => [part, { wall: 0, cpu: 0 }])) as Record<Part, Time>;
  const tasks: MainThreadTime['tasks'] = [];
  // Answers the time the node spent waiting for the GPU process, µs.
  const add = (node: Node, part: Part, inFrameCallback: boolean): number => {
    const { event } = node;
    const here = ownPart(event, inFrameCallback) ?? part;
    const frameCallback = inFrameCallback || event.name === 'FireAnimationFrame';
    let childWall = 0;
    let childCpu = 0;
    let gpuWait = 0;
    for (const child of node.children) {
      childWall += child.event.dur!;
      childCpu += child.event.tdur ?? 0;
      gpuWait += add(child, here, frameCallback);
    }
    byPart[here].wall += Math.max(0, event.dur! - childWall) / 1000;
    byPart[here].cpu += Math.max(0, (event.tdur ?? 0) - childCpu) / 1000;
    return here === 'gpuWait' ? event.dur! : gpuWait;
  };
  for (const task of nest(mainThread(events)).filter((node) => node.event.name === 'RunTask')) {
    const gpuWait = add(task, taskPart(task), false);
    tasks.push({ wall: task.event.dur! / 1000, cpu: (task.event.tdur ?? 0) / 1000, gpuWait: gpuWait / 1000 });
  }
  const total = {
    wall: tasks.reduce((sum, task) => sum + task.wall, 0),
    cpu: tasks.reduce((sum, task) => sum + task.cpu, 0),
  };
  return { total, byPart, tasks };
}
