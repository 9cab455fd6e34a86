// A run of the Core: starting it, reading its event stream to the end, and stopping it. It comes
// in its own file, after the first frame: nothing before the first message needs it.
import type { Settings } from '../foundation/settings.ts';
import type { ChatMessage, RunHandlers } from './core.ts';
import { callCore, discard, EVENT_STREAM, readJson, segment } from './request.ts';
import { readRunEvents } from './runStream.ts';
import { listOf, maybeText, record, textOf } from './wire.ts';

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
