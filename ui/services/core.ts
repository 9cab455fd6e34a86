// The Core's run API, reached through the Bridge's "/core" prefix.
import { errorText } from '../foundation/errorText.ts';
import type { Settings } from '../foundation/settings.ts';
import { callCore, discard, EVENT_STREAM, readJson, segment } from './request.ts';
import { readRunEvents } from './runStream.ts';
import { listOf, maybe, maybeText, record, textOf } from './wire.ts';

export interface ChatMessage {
  role: 'user' | 'assistant' | 'system';
  content: string;
}

export interface ConnectionStatus {
  ok: boolean;
  /** Shown beside the connection settings. */
  detail: string;
}

export const NOT_CONNECTED: ConnectionStatus = { ok: false, detail: 'not connected' };

export interface PendingApproval {
  runId: string;
  description: string;
  choices: readonly string[];
}

export type ApprovalChoice = 'once' | 'always' | 'deny';
export type ToolPhase = 'started' | 'completed';

export interface RunHandlers {
  onToken(text: string): void;
  onApproval(approval: PendingApproval): void;
  onTool?(tool: string, phase: ToolPhase): void;
  /** Called with the run id as soon as the run exists, before its events are read. */
  onRun?(runId: string): void;
  /** Cancels whichever of the run's requests is in progress. */
  signal: AbortSignal;
}

/** The points in which the conversation's runs and the missions' runs differ. */
export interface RunMode {
  sendsHistory: boolean;
  startFailure(status: number): string;
  defaultApprovalText: string;
  /** Whether a run cancelled at the Core is a failure ("stopped") or just ends the reply. */
  cancelledFails: boolean;
}

export const conversationRun: RunMode = {
  sendsHistory: true,
  startFailure: (status) => `Core antwoordde ${status}`,
  defaultApprovalText: 'Goedkeuring nodig',
  cancelledFails: false,
};

export const missionRun: RunMode = {
  sendsHistory: false,
  startFailure: (status) => `Core answered ${status}`,
  defaultApprovalText: 'Approval needed',
  cancelledFails: true,
};

const readModels = record({ data: listOf(maybe(record({ id: textOf }))) });
const readRunStart = record({ run_id: textOf });
const readTexts = listOf(maybeText);

// The members each event of a run's stream is read for. Those passed on "as text" keep whatever a
// service put there readable; `delta` and `output` count only as texts, `choices` only as a list.
const readEventName = record({ event: maybeText });
const readDelta = record({ delta: maybeText });
const readApproval = record({
  description: textOf,
  command: textOf,
  choices: (value) => (Array.isArray(value) ? readTexts(value) : undefined),
});
const readTool = record({ tool: textOf });
const readCompletion = record({ output: maybeText });
const readFailure = record({ error: textOf });

export async function checkCore(settings: Settings, signal: AbortSignal): Promise<ConnectionStatus> {
  try {
    return await callCore(settings, '/v1/models', { signal }, async (response): Promise<ConnectionStatus> => {
      if (!response.ok) {
        discard(response);
        return { ok: false, detail: `HTTP ${response.status}` };
      }
      const ids = readModels(await readJson(response)).data.flatMap((model) => (model.id ? [model.id] : []));
      return { ok: true, detail: ids.length > 0 ? ids.join(', ') : 'verbonden' };
    });
  } catch (error) {
    return { ok: false, detail: errorText(error) };
  }
}

type RunEnd = { reply: string } | { failure: string };

/** Runs one turn: `messages` ends with the new input. Resolves with the reply text. */
export async function streamRun(
  settings: Settings,
  messages: readonly ChatMessage[],
  handlers: RunHandlers,
  mode: RunMode = conversationRun,
): Promise<string> {
  const { signal } = handlers;
  const earlier = mode.sendsHistory ? messages.slice(0, -1) : [];
  const start = {
    method: 'POST' as const,
    json: {
      input: messages.at(-1)?.content ?? '',
      conversation_history: earlier
        .filter((message) => message.role !== 'system')
        .map(({ role, content }) => ({ role, content })),
    },
    signal,
  };
  const runId = await callCore(settings, '/v1/runs', start, async (started) => {
    if (!started.ok) {
      discard(started);
      throw new Error(mode.startFailure(started.status));
    }
    return readRunStart(await readJson(started)).run_id;
  });
  handlers.onRun?.(runId);

  let text = '';
  let waitForUser = () => {};
  const onEvent = (payload: unknown): RunEnd | undefined => {
    const { event } = readEventName(payload);
    switch (event) {
      case 'message.delta': {
        const { delta } = readDelta(payload);
        if (delta !== undefined) {
          text += delta;
          handlers.onToken(delta);
        }
        return undefined;
      }
      case 'approval.request': {
        const { description, command, choices } = readApproval(payload);
        // The run now waits for the user's answer, however long that takes.
        waitForUser();
        handlers.onApproval({
          runId,
          description: description || command || mode.defaultApprovalText,
          choices: choices ?? ['once', 'deny'],
        });
        return undefined;
      }
      case 'tool.started':
      case 'tool.completed':
        handlers.onTool?.(readTool(payload).tool, event === 'tool.started' ? 'started' : 'completed');
        return undefined;
      case 'run.completed':
        return { reply: readCompletion(payload).output ?? text };
      case 'run.failed':
        return { failure: readFailure(payload).error || 'run failed' };
      case 'run.cancelled':
        return mode.cancelledFails ? { failure: 'stopped' } : { reply: text };
      default:
        return undefined;
    }
  };
  const eventsPath = `/v1/runs/${segment(runId)}/events`;
  const end = await callCore(settings, eventsPath, { accept: EVENT_STREAM, signal }, (events, idle) => {
    if (!events.ok || !events.body) {
      discard(events);
      throw new Error(`Core events ${events.status}`);
    }
    waitForUser = idle.pause;
    return readRunEvents<RunEnd>(events.body, onEvent, idle.alive);
  });
  if (end === undefined) return text;
  if ('failure' in end) throw new Error(end.failure);
  return end.reply;
}

export async function sendApproval(
  settings: Settings,
  runId: string,
  choice: ApprovalChoice,
  signal: AbortSignal,
): Promise<void> {
  const call = { method: 'POST' as const, json: { choice }, signal };
  await callCore(settings, `/v1/runs/${segment(runId)}/approval`, call, async (response) => {
    discard(response);
    if (!response.ok) throw new Error(`Approval failed (${response.status})`);
  });
}

/** Asks the Core to stop a run; the outcome is not ours to report. */
export async function stopRun(settings: Settings, runId: string, signal: AbortSignal): Promise<void> {
  try {
    await callCore(settings, `/v1/runs/${segment(runId)}/stop`, { method: 'POST', json: {}, signal }, async (response) =>
      discard(response),
    );
  } catch {
    // A run that cannot be told to stop ends on its own; the caller has already moved on.
  }
}
