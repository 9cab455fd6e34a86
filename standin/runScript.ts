/** What one Core run does once its event stream is opened. */
export type RunStep =
  /** Streamed as "message.delta" events, a word or two at a time. */
  | { text: string }
  /** "tool.started", a pause, then "tool.completed". */
  | { tool: string; ms?: number }
  /** "approval.request"; the run waits for POST .../approval. Deny ends the run with a short reply. */
  | { approval: { description?: string; command?: string; choices?: string[] } }
  /** Any event object, sent as it is. */
  | { event: Record<string, unknown> }
  | { pauseMs: number }
  /** Waits until the test calls `control.release(name)`, so it can look at the page in between. */
  | { waitFor: string };

export type RunEnd = 'completed' | 'failed' | 'cancelled' | 'close';

export interface RunScript {
  steps: RunStep[];
  /** How the stream ends: a terminating event, or "close" for a stream that just stops. Default "completed". */
  end?: RunEnd;
  /** `output` of "run.completed"; default: the streamed text. */
  output?: string;
  /** `error` of "run.failed". */
  error?: string;
  /** Pause between deltas for this run; default: the instance's delta delay. */
  deltaDelayMs?: number;
  /** Words per "message.delta"; default 1. */
  wordsPerDelta?: number;
}

export const SCENARIO_NAMES = ['reply', 'tools', 'approval', 'failed', 'cancelled', 'dropped', 'long'] as const;
export type ScenarioName = (typeof SCENARIO_NAMES)[number];

export const DEFAULT_CHOICES = ['once', 'always', 'deny'];
export const DENIED_REPLY = 'Understood — I left it alone.';

export function scenarioScript(name: ScenarioName, reply: string): RunScript {
  switch (name) {
    case 'reply':
      return { steps: [{ text: reply }] };
    case 'tools':
      return {
        steps: [
          { text: 'Let me look that up. ' },
          { tool: 'tandeo_kpis' },
          { tool: 'gmail_search' },
          { tool: 'delegate_task' },
          { text: reply },
        ],
      };
    case 'approval':
      return {
        steps: [
          { text: 'I have a draft ready. ' },
          {
            approval: {
              description: 'Send the weekly revenue report to the Telegram channel?',
              command: 'telegram_send --chat finance "Weekly report"',
            },
          },
          { tool: 'telegram_send' },
          { text: 'Done — the report is on its way to Telegram.' },
        ],
      };
    case 'failed':
      return { steps: [{ text: 'Working on it… ' }], end: 'failed', error: 'model provider returned an error' };
    case 'cancelled':
      return { steps: [{ text: 'Starting on that… ' }], end: 'cancelled' };
    case 'dropped':
      return { steps: [{ text: 'This answer gets cut off halfway' }], end: 'close' };
    case 'long':
      return { steps: [{ text: LONG_REPLY }] };
  }
}

const LONG_REPLY = [
  'Here is the longer overview you asked for.',
  'Revenue today is ahead of the same day last week, mostly from subscriptions that renewed overnight.',
  'Two agencies onboarded new creators, and support tickets are down to three open items.',
  'Your calendar has a call with the payments provider at two, and one invite that failed to sync.',
  'In the mail, the invoice question from the accountant is the only thing that needs you today.',
  'If you want, I can draft that reply and put the weekly report on Telegram afterwards.',
].join(' ');

/** Splits text into the pieces a model would stream: words with their trailing space, `words` at a time. */
export function deltaPieces(text: string, words = 1): string[] {
  const single = text.match(/\S+\s*|\s+/g) ?? [];
  if (words <= 1) return single;
  const pieces: string[] = [];
  for (let at = 0; at < single.length; at += words) pieces.push(single.slice(at, at + words).join(''));
  return pieces;
}
