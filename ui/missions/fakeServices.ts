// A scripted Core and Bridge for the mission tests: every run is recorded with its step and
// input, and either follows the step's script or waits for the test to drive it.
import { vi } from 'vitest';
import type { Settings } from '../foundation/settings.ts';
import type { ChatMessage, PendingApproval, RunHandlers, ToolPhase } from '../services/core.ts';
import type { RunMode } from '../services/coreRun.ts';
import type { MissionHandlers } from './runner.ts';
import type { MissionBridge, MissionStore } from './store.ts';
import type { Mission, RoleTemplates } from './vocabulary.ts';

export const settings: Settings = {
  baseUrl: 'http://127.0.0.1:8642',
  bridgeUrl: '',
  apiKey: 'k',
  userName: 'Dorin',
  assistantName: 'Kesto',
  voiceReplies: false,
  wakeWord: false,
  micId: '',
  talkKey: { on: false, combination: 'Ctrl+Alt+Space' },
  desktopNotifications: true,
};

/** Each template starts with its step key, so the fake Core knows which step a run is. */
export const TEMPLATES: RoleTemplates = {
  'orchestrator-plan': 'plan|{{assistant}}|{{user}}|{{business}}|{{date}}|{{brief}}|{{context}}',
  researcher: 'researcher|{{task}}',
  strategist: 'strategist|{{task}}',
  builder: 'builder|{{task}}|{{deliverable}}|{{research}}|{{strategy}}|{{previous}}',
  reviewer: 'reviewer|{{task}}|{{research}}|{{strategy}}|{{build}}',
  'orchestrator-deliver': 'deliver|{{title}}|{{review}}|{{note}}',
};

export interface FakeRun {
  step: string;
  input: string;
  runId: string;
  mode: RunMode;
  handlers: RunHandlers;
  /** Streams a piece of text. */
  token(piece: string): void;
  tool(name: string, phase: ToolPhase): void;
  approval(description: string): PendingApproval;
  /** "run.completed", with `output` when given, else the streamed text. */
  complete(output?: string): void;
  /** "run.failed" with its error text. */
  fail(message: string): void;
  /** "run.cancelled" from the Core's side. */
  cancelAtCore(): void;
  /** The stream closes without a terminating event. */
  close(): void;
  ended: boolean;
}

export type Behaviour = (run: FakeRun) => void;

/** Streams the text in two pieces, then completes. */
export const answer =
  (text: string): Behaviour =>
  (run) => {
    const half = Math.ceil(text.length / 2);
    run.token(text.slice(0, half));
    run.token(text.slice(half));
    run.complete();
  };
export const failWith =
  (message: string): Behaviour =>
  (run) =>
    run.fail(message);
/** Leaves the run open for the test to drive. */
export const hold: Behaviour = () => {};

export const PLAN = {
  title: 'Twenty agencies',
  summary: 'Research, rank, write openers.',
  deliverable: 'ranked table',
  researcher: 'List agencies.',
  strategist: 'Set the ranking.',
  builder: 'Write the table.',
  reviewer: 'Check every row.',
};

/** Answers for a mission that runs through: plan, both research roles, build, review, summary. */
export function fullScript(plan: object = PLAN): Record<string, Behaviour> {
  return {
    plan: answer(`Here is the plan:\n${JSON.stringify(plan)}\nThat is all.`),
    researcher: answer(' 12 agencies found. '),
    strategist: answer('Rank by size.'),
    builder: answer('| Agency | Fit |'),
    reviewer: answer('Two fixes.\n## Final deliverable\n| Agency | Fit | City |'),
    deliver: answer('Delivered the table.'),
  };
}

const aborted = () => new DOMException('This operation was aborted', 'AbortError');

export function fakeCore() {
  const runs: FakeRun[] = [];
  const scripts = new Map<string, Behaviour[]>();
  const fallback = new Map<string, Behaviour>();
  const waiters: Array<{ step: string; nth: number; resolve(run: FakeRun): void }> = [];
  const stopped: string[] = [];
  let nextId = 1;

  function wake(): void {
    for (const waiter of [...waiters]) {
      const run = runs.filter((r) => r.step === waiter.step)[waiter.nth];
      if (run) {
        waiters.splice(waiters.indexOf(waiter), 1);
        waiter.resolve(run);
      }
    }
  }

  function streamRun(_: Settings, messages: readonly ChatMessage[], handlers: RunHandlers, mode: RunMode): Promise<string> {
    const input = messages.at(-1)?.content ?? '';
    const step = input.split('|')[0];
    return new Promise<string>((resolve, reject) => {
      let text = '';
      const run: FakeRun = {
        step,
        input,
        runId: `run-${nextId++}`,
        mode,
        handlers,
        ended: false,
        token(piece) {
          text += piece;
          handlers.onToken(piece);
        },
        tool: (name, phase) => handlers.onTool?.(name, phase),
        approval(description) {
          const approval = { runId: run.runId, description, choices: ['once', 'deny'] };
          handlers.onApproval(approval);
          return approval;
        },
        complete: (output) => end(() => resolve(output ?? text)),
        fail: (message) => end(() => reject(new Error(message))),
        cancelAtCore: () => end(() => reject(new Error('stopped'))),
        close: () => end(() => resolve(text)),
      };
      function end(settle: () => void): void {
        if (run.ended) return;
        run.ended = true;
        settle();
      }
      if (handlers.signal.aborted) return reject(aborted());
      handlers.signal.addEventListener('abort', () => end(() => reject(aborted())), { once: true });
      handlers.onRun?.(run.runId);
      runs.push(run);
      const behaviour = scripts.get(step)?.shift() ?? fallback.get(step) ?? hold;
      behaviour(run);
      wake();
    });
  }

  return {
    runs,
    stopped,
    streamRun,
    stopRun: vi.fn(async (_: Settings, runId: string) => {
      stopped.push(runId);
    }),
    /** What every later run of these steps does, until `once` says otherwise for one run. */
    script(behaviours: Record<string, Behaviour>): void {
      for (const [step, behaviour] of Object.entries(behaviours)) fallback.set(step, behaviour);
    },
    /** What the next run of the step does. */
    once(step: string, behaviour: Behaviour): void {
      scripts.set(step, [...(scripts.get(step) ?? []), behaviour]);
    },
    /** The nth run (from 0) of the step, once it has started. */
    started(step: string, nth = 0): Promise<FakeRun> {
      return new Promise((resolve) => {
        waiters.push({ step, nth, resolve });
        wake();
      });
    },
    steps: () => runs.map((run) => run.step),
  };
}

export type FakeCore = ReturnType<typeof fakeCore>;

/** A Bridge that keeps what it is given and records every request. */
export function fakeBridge(templates: RoleTemplates = TEMPLATES) {
  const saves: Mission[] = [];
  const state = { listed: [] as Mission[] };
  let nextId = 1;
  const bridge = {
    saves,
    /** What the list request answers. */
    get listed(): Mission[] {
      return state.listed;
    },
    set listed(missions: Mission[]) {
      state.listed = missions;
    },
    listMissions: vi.fn(async (_: Settings, __: AbortSignal) => structuredClone(state.listed)),
    saveMission: vi.fn(async (_: Settings, mission: Mission) => {
      // Kept as sent: the runner goes on changing its own copy.
      saves.push(structuredClone(mission));
    }),
    deleteMission: vi.fn(async () => {}),
    fetchRoleTemplates: vi.fn(async () => templates),
    createMission: vi.fn(
      async (_: Settings, brief: string, business: string): Promise<Mission> => ({
        id: `m-${nextId++}`,
        created: '2025-05-07T09:00:00',
        brief,
        business,
        title: 'New mission',
        status: 'planning',
        roles: { builder: { status: 'done', task: 'ignored', output: 'ignored' } },
        log: [{ t: '2025-05-07T09:00:00', who: 'bridge', text: 'mission created' }],
        deliverable: '',
        summary: '',
        error: null,
      }),
    ),
  } satisfies MissionBridge & Record<string, unknown>;
  return bridge;
}

export type FakeBridge = ReturnType<typeof fakeBridge>;

/** Handlers that record what the main screen would be told. */
export function recordingHandlers(): MissionHandlers & { seen: string[] } {
  const seen: string[] = [];
  return {
    seen,
    onApproval: (approval) => seen.push(`approval ${approval.runId}: ${approval.description}`),
    onTool: (tool, phase) => seen.push(`tool ${phase}: ${tool}`),
    onRunEnded: (runId) => seen.push(`ended ${runId}`),
  };
}

/** Resolves once no runner works on the mission. */
export function finished(store: MissionStore, id: string): Promise<Mission> {
  return new Promise((resolve) => {
    const check = () => {
      const { missions, running } = store.snapshot();
      if (running.has(id)) return;
      unsubscribe();
      resolve(missions.find((mission) => mission.id === id) as Mission);
    };
    const unsubscribe = store.subscribe(check);
    check();
  });
}

/** Log entries as "who: text". */
export const logLines = (mission: Mission) => mission.log.map((entry) => `${entry.who}: ${entry.text}`);

/** Status and phase of every save, in order. */
export const savedStates = (saves: readonly Mission[]) => saves.map((save) => `${save.status}/${save.phase ?? '-'}`);
