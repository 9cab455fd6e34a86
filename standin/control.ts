import { createSampleData, type BridgeData } from './sampleData.ts';
import { scenarioScript, type RunScript, type ScenarioName } from './runScript.ts';
import { ROLE_KEYS, type RoleControl } from './missionRoles.ts';
import type { RunPlan } from './replies.ts';
import type { WakeHub, WakeStats } from './wake.ts';
import type { Fault } from './faults.ts';

export interface RecordedRequest {
  method: string;
  /** Path without the query, e.g. "/core/v1/runs". */
  path: string;
  query: Record<string, string>;
  /** Header names in lower case. */
  headers: Record<string, string>;
  /** Parsed JSON; for multipart `{ fields, files: [{ field, name, type, size }] }`; else the text or undefined. */
  body: unknown;
  at: number;
}

export interface ApprovalAnswer {
  runId: string;
  requestId: string;
  choice: string;
}

export interface StartedRun {
  id: string;
  input: string;
  history: unknown[];
}

/** Which requests an injected failure or delay applies to: exact path (no query) or a pattern. */
export interface RequestMatch {
  method?: string;
  path: string | RegExp;
}

export interface Override {
  match: RequestMatch;
  status?: number;
  detail?: string;
  delayMs?: number;
  remaining: number;
}

/** How many requests, runs and approval answers each log keeps; older entries give way. */
export const LOG_LIMIT = 1000;

/** Appends to a log that keeps only its newest `LOG_LIMIT` entries, so a long-running stand-in stays small. */
export function appendToLog<T>(log: T[], entry: T): void {
  log.push(entry);
  if (log.length > LOG_LIMIT) log.splice(0, log.length - LOG_LIMIT);
}

/** Mutable scenario state shared by the server's handlers and the control object. */
export class ScenarioState {
  requests: RecordedRequest[] = [];
  approvals: ApprovalAnswer[] = [];
  runs: StartedRun[] = [];
  queue: RunPlan[] = [];
  overrides: Override[] = [];
  /** Per role template key, what its next runs do, oldest first. */
  roleControls = new Map<string, RoleControl[]>();
  /** Set by a test; otherwise a recogniser, where installed, hears what was said. */
  transcript: string | undefined;
  deltaDelayMs: number;
  /** Played on every request to the services until cleared. */
  fault: Fault | undefined;
  private waiters = new Set<() => void>();
  private released = new Set<string>();
  private releaseWaiters = new Set<() => void>();

  constructor(readonly initialDeltaDelayMs: number) {
    this.deltaDelayMs = initialDeltaDelayMs;
  }

  record(request: RecordedRequest): void {
    appendToLog(this.requests, request);
    for (const wake of [...this.waiters]) wake();
  }

  onRecord(listener: () => void): () => void {
    this.waiters.add(listener);
    return () => this.waiters.delete(listener);
  }

  release(name: string): void {
    this.released.add(name);
    for (const wake of [...this.releaseWaiters]) wake();
  }

  /** Resolves once `name` is released; rejects when the signal aborts first. */
  whenReleased(name: string, signal: AbortSignal): Promise<void> {
    return new Promise((resolve, reject) => {
      const check = () => {
        if (!this.released.has(name)) return;
        stop();
        resolve();
      };
      const abort = () => {
        stop();
        reject(new Error('aborted'));
      };
      const stop = () => {
        this.releaseWaiters.delete(check);
        signal.removeEventListener('abort', abort);
      };
      if (signal.aborted) return reject(new Error('aborted'));
      this.releaseWaiters.add(check);
      signal.addEventListener('abort', abort, { once: true });
      check();
    });
  }

  forgetReleases(): void {
    this.released.clear();
  }

  takeRoleControl(role: string): RoleControl | undefined {
    return this.roleControls.get(role)?.shift();
  }

  /** Takes the first override matching the request, counting it down. */
  takeOverride(method: string, path: string): Override | undefined {
    const found = this.overrides.find((o) => matches(o.match, method, path));
    if (found && --found.remaining <= 0) this.overrides.splice(this.overrides.indexOf(found), 1);
    return found;
  }
}

export const DEFAULT_TRANSCRIPT = 'How are we doing today?';

export function matches(match: RequestMatch, method: string, path: string): boolean {
  if (match.method && match.method.toUpperCase() !== method) return false;
  return typeof match.path === 'string' ? match.path === path : match.path.test(path);
}

/** The scenario control tests and demos use; also served over HTTP under /_control. */
export class StandinControl {
  constructor(
    private readonly state: ScenarioState,
    private readonly wake: WakeHub,
    private readonly store: { data: BridgeData },
    private readonly server: { restart(downMs: number): Promise<void> },
  ) {}

  /** The Bridge's data, changeable in place (e.g. `control.data.dashboard = {}`). */
  get data(): BridgeData {
    return this.store.data;
  }

  /** Requests the interface sent, oldest first; /_control and preflight requests are not recorded. */
  requests(match?: RequestMatch): RecordedRequest[] {
    return match ? this.state.requests.filter((r) => matches(match, r.method, r.path)) : [...this.state.requests];
  }

  /** Resolves with the first recorded request (past or future) matching, or rejects after timeoutMs. */
  waitForRequest(match: RequestMatch, timeoutMs = 5000): Promise<RecordedRequest> {
    return new Promise((resolve, reject) => {
      const check = (): boolean => {
        const found = this.requests(match)[0];
        if (found) {
          stop();
          resolve(found);
        }
        return Boolean(found);
      };
      const timer = setTimeout(() => {
        stop();
        reject(new Error(`no ${match.method ?? ''} request to ${String(match.path)} within ${timeoutMs} ms`));
      }, timeoutMs);
      const unsubscribe = this.state.onRecord(check);
      const stop = () => {
        clearTimeout(timer);
        unsubscribe();
      };
      check();
    });
  }

  /** Approval choices posted to the Core, oldest first. */
  approvals(): ApprovalAnswer[] {
    return [...this.state.approvals];
  }

  /** Runs started at the Core, oldest first. */
  runs(): StartedRun[] {
    return [...this.state.runs];
  }

  /** What POST /stt answers from now on, until reset; unscripted, a recogniser hears the recording. */
  setTranscript(text: string): void {
    this.state.transcript = text;
  }

  /** Pause between streamed deltas for runs that start from now on. */
  setDeltaDelay(ms: number): void {
    this.state.deltaDelayMs = ms;
  }

  /** Queues what the next started run does, ahead of the keyword choice. */
  nextRun(script: RunScript | ScenarioName): void {
    this.state.queue.push({ script: typeof script === 'string' ? scenarioScript(script, 'Done.') : script });
  }

  /** Lets runs waiting at a `{ waitFor: name }` step go on, now and later. */
  release(name: string): void {
    this.state.release(name);
  }

  /** Queues a plain streamed reply for the next run. */
  nextReply(text: string): void {
    this.state.queue.push({ script: { steps: [{ text }] } });
  }

  /** Scripts the next run of a mission role (a template key such as "builder" or
   * "orchestrator-plan"): a failure, a cancellation at the Core, an approval, a stream without a
   * completion, a slow pace. Each call covers one run; calls for one role queue up. */
  scriptRole(role: string, control: RoleControl): void {
    if (!ROLE_KEYS.includes(role)) throw new Error(`role must be one of ${ROLE_KEYS.join(', ')}`);
    const queued = this.state.roleControls.get(role) ?? [];
    this.state.roleControls.set(role, [...queued, control]);
  }

  /** Queues a refused start: the next POST /core/v1/runs answers this status. */
  failNextRun(status: number, detail = `stand-in failure ${status}`): void {
    this.state.queue.push({ startFailure: { status, detail } });
  }

  /** The next `times` matching requests (default 1) answer `status` with `{ detail }`. */
  failNext(match: RequestMatch & { status: number; detail?: string; times?: number }): void {
    const { status, detail, times = 1, ...rest } = match;
    this.state.overrides.push({ match: rest, status, detail: detail ?? `stand-in failure ${status}`, remaining: times });
  }

  /** The next `times` matching requests (default 1) are answered only after `ms`. */
  delayNext(match: RequestMatch & { ms: number; times?: number }): void {
    const { ms, times = 1, ...rest } = match;
    this.state.overrides.push({ match: rest, delayMs: ms, remaining: times });
  }

  /** Every request to the Core and the Bridge from now on meets `fault`, until `clearFault` or `reset`. */
  setFault(fault: Fault): void {
    this.state.fault = fault;
  }

  clearFault(): void {
    this.state.fault = undefined;
  }

  /** Goes away as a restarting service does: every connection, stream and socket is cut, nothing
   * answers for `downMs`, then it listens again with its data as it was. Resolves once it listens. */
  restart(downMs = 500): Promise<void> {
    return this.server.restart(downMs);
  }

  wakeStats(): WakeStats {
    return this.wake.stats();
  }

  /** Sends a "wake" event (with `command` when given) to listening sockets; answers how many got it. */
  emitWake(command?: string): number {
    return this.wake.emit(command === undefined ? { event: 'wake' } : { event: 'wake', command });
  }

  emitWakeError(message: string): number {
    return this.wake.emit({ event: 'error', message });
  }

  /** Drops every wake socket, as a restarting Bridge would. */
  dropWakeSockets(): void {
    this.wake.dropAll();
  }

  /** Back to the start: sample data, no recordings, queues, overrides or fault, default transcript and pace. */
  reset(): void {
    this.store.data = createSampleData();
    const s = this.state;
    s.requests = [];
    s.approvals = [];
    s.runs = [];
    s.queue = [];
    s.overrides = [];
    s.fault = undefined;
    s.forgetReleases();
    s.roleControls.clear();
    s.transcript = undefined;
    s.deltaDelayMs = s.initialDeltaDelayMs;
    this.wake.resetCounts();
  }
}
