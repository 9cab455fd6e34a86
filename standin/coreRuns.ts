import { randomUUID } from 'node:crypto';
import type { ServerResponse } from 'node:http';
import { setTimeout as sleep } from 'node:timers/promises';
import { appendToLog, type ScenarioState } from './control.ts';
import { HttpError, jsonObject } from './http.ts';
import { planForInput } from './replies.ts';
import { Reply, route, STREAMED, type Route } from './router.ts';
import { DEFAULT_CHOICES, DENIED_REPLY, deltaPieces, type RunScript } from './runScript.ts';
import type { BridgeData } from './sampleData.ts';

type RunStatus = 'queued' | 'running' | 'waiting_approval' | 'completed' | 'failed' | 'cancelled' | 'closed';

interface PendingApproval {
  requestId: string;
  command: string;
  choices: string[];
  answer: (choice: string) => void;
}

interface CoreRun {
  id: string;
  script: RunScript;
  deltaDelayMs: number;
  status: RunStatus;
  streamOpened: boolean;
  stopRequested: boolean;
  abort: AbortController;
  pending?: PendingApproval;
}

const MODELS = { object: 'list', data: [{ id: 'standin-large', object: 'model' }, { id: 'standin-small', object: 'model' }] };

class RunStream {
  private text = '';

  constructor(
    private readonly run: CoreRun,
    private readonly res: ServerResponse,
  ) {}

  send(event: Record<string, unknown>): void {
    if (this.res.writableEnded || this.res.destroyed) return;
    const name = String(event.event ?? 'message');
    this.res.write(`event: ${name}\ndata: ${JSON.stringify({ run_id: this.run.id, ...event })}\n\n`);
  }

  async stream(text: string): Promise<void> {
    for (const delta of deltaPieces(text, this.run.script.wordsPerDelta)) {
      await sleep(this.run.deltaDelayMs, undefined, { signal: this.run.abort.signal });
      this.text += delta;
      this.send({ event: 'message.delta', delta });
    }
  }

  finish(status: RunStatus, extra: Record<string, unknown> = {}): void {
    this.run.status = status;
    if (status === 'completed') this.send({ event: 'run.completed', output: this.run.script.output ?? this.text, ...extra });
    if (status === 'failed') this.send({ event: 'run.failed', error: this.run.script.error ?? 'run failed' });
    if (status === 'cancelled') this.send({ event: 'run.cancelled' });
    if (!this.res.destroyed) this.res.end();
  }

  get streamedText(): string {
    return this.text;
  }
}

/** The Core's runs: start, event stream, approval and stop, played from scripts. */
export class CoreRuns {
  private readonly runs = new Map<string, CoreRun>();

  constructor(
    private readonly scenario: ScenarioState,
    private readonly store: { data: BridgeData },
  ) {}

  routes(): Route[] {
    return [
      route('GET', '/core/v1/models', () => MODELS),
      route('POST', '/core/v1/runs', ({ body }) => this.start(jsonObject(body))),
      route('GET', '/core/v1/runs/:id/events', ({ params, res }) => this.openEvents(params[0], res)),
      route('POST', '/core/v1/runs/:id/approval', ({ params, body }) => this.answer(params[0], jsonObject(body))),
      route('POST', '/core/v1/runs/:id/stop', ({ params }) => this.stop(params[0])),
    ];
  }

  private start(body: Record<string, unknown>): unknown {
    const input = body.input;
    const history = body.conversation_history ?? [];
    if (typeof input !== 'string') throw new HttpError(400, 'input must be a text');
    if (!Array.isArray(history)) throw new HttpError(400, 'conversation_history must be a list');
    const plan = this.scenario.queue.shift() ?? planForInput(input, (role) => this.scenario.takeRoleControl(role));
    if ('startFailure' in plan) return new Reply(plan.startFailure.status, { detail: plan.startFailure.detail });
    const id = `run_${randomUUID().replace(/-/g, '').slice(0, 12)}`;
    this.runs.set(id, {
      id,
      script: plan.script,
      deltaDelayMs: plan.script.deltaDelayMs ?? this.scenario.deltaDelayMs,
      status: 'queued',
      streamOpened: false,
      stopRequested: false,
      abort: new AbortController(),
    });
    appendToLog(this.scenario.runs, { id, input, history });
    return { run_id: id, status: 'queued' };
  }

  private lookup(id: string): CoreRun {
    const run = this.runs.get(id);
    if (!run) throw new HttpError(404, `unknown run ${id}`);
    return run;
  }

  private openEvents(id: string, res: ServerResponse): typeof STREAMED {
    const run = this.lookup(id);
    if (run.streamOpened) throw new HttpError(409, 'the events of this run are already being read');
    run.streamOpened = true;
    res.writeHead(200, {
      'Content-Type': 'text/event-stream; charset=utf-8',
      'Cache-Control': 'no-cache',
      Connection: 'keep-alive',
    });
    res.flushHeaders();
    // A reader that goes away abandons the run, as the interface does when it drops a turn.
    res.once('close', () => run.abort.abort());
    void this.play(run, new RunStream(run, res));
    return STREAMED;
  }

  private async play(run: CoreRun, out: RunStream): Promise<void> {
    if (run.stopRequested) return out.finish('cancelled');
    run.status = 'running';
    try {
      for (const step of run.script.steps) {
        if ('text' in step) await out.stream(step.text);
        else if ('tool' in step) {
          out.send({ event: 'tool.started', tool: step.tool });
          await sleep(step.ms ?? run.deltaDelayMs * 10, undefined, { signal: run.abort.signal });
          out.send({ event: 'tool.completed', tool: step.tool });
        } else if ('approval' in step) {
          const choice = await this.awaitApproval(run, out, step.approval);
          if (choice === 'deny') {
            await out.stream(DENIED_REPLY);
            return out.finish('completed', { output: out.streamedText });
          }
        } else if ('event' in step) out.send(step.event);
        else if ('waitFor' in step) await this.scenario.whenReleased(step.waitFor, run.abort.signal);
        else await sleep(step.pauseMs, undefined, { signal: run.abort.signal });
      }
      const end = run.script.end ?? 'completed';
      out.finish(end === 'close' ? 'closed' : end);
    } catch {
      if (run.stopRequested) out.finish('cancelled');
      else run.status = 'closed';
    }
  }

  private awaitApproval(
    run: CoreRun,
    out: RunStream,
    approval: { description?: string; command?: string; choices?: string[] },
  ): Promise<string> {
    const requestId = `apr_${randomUUID().replace(/-/g, '').slice(0, 8)}`;
    const choices = approval.choices ?? DEFAULT_CHOICES;
    out.send({ event: 'approval.request', request_id: requestId, ...approval, choices });
    run.status = 'waiting_approval';
    return new Promise((resolve, reject) => {
      const onAbort = () => {
        run.pending = undefined;
        reject(new Error('aborted'));
      };
      run.abort.signal.addEventListener('abort', onAbort, { once: true });
      run.pending = {
        requestId,
        command: approval.command ?? '',
        choices,
        answer: (choice) => {
          run.abort.signal.removeEventListener('abort', onAbort);
          run.pending = undefined;
          run.status = 'running';
          resolve(choice);
        },
      };
    });
  }

  private answer(id: string, body: Record<string, unknown>): unknown {
    const run = this.lookup(id);
    const pending = run.pending;
    if (!pending) throw new HttpError(409, 'this run is not waiting for an approval');
    const choice = body.choice;
    if (typeof choice !== 'string' || !pending.choices.includes(choice)) {
      throw new HttpError(400, `choice must be one of ${pending.choices.join(', ')}`);
    }
    appendToLog(this.scenario.approvals, { runId: id, requestId: pending.requestId, choice });
    const rules = this.store.data.rules;
    if (choice === 'always' && pending.command && !rules.includes(pending.command)) rules.push(pending.command);
    pending.answer(choice);
    return { ok: true };
  }

  private stop(id: string): unknown {
    const run = this.lookup(id);
    if (run.status === 'queued' || run.status === 'running' || run.status === 'waiting_approval') {
      run.stopRequested = true;
      if (run.streamOpened) run.abort.abort();
    }
    return { ok: true, status: run.stopRequested ? 'cancelled' : run.status };
  }

  /** Ends every run's timers and waits, for shutdown. */
  closeAll(): void {
    for (const run of this.runs.values()) run.abort.abort();
    this.runs.clear();
  }
}
