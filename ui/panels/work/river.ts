// The river: today's latest runs, the "now" marker and the next scheduled automations, in order
// from top to bottom, with what each item's label, dot and card say.
import { automationRole } from '../../conversation/automations';
import { clockOf } from '../../foundation/time';
import { briefingOpening, type Automation, type Briefing } from '../../services/records';
import type { RunRecord } from '../../services/panelRecords';

export type RiverItemKind = 'run' | 'now' | 'next';

export interface RiverItem {
  kind: RiverItemKind;
  key: string;
  /** The label left of the line. */
  time: string;
  title: string;
  sub: string;
  /** The word at the card's top right. */
  status: string;
  failed: boolean;
  /** Height in the river, percent from its top. */
  top: number;
  /** Seconds before the card rises into place. */
  delay: number;
}

export interface RiverInput {
  todaysRuns: readonly RunRecord[];
  upcoming: readonly Automation[];
  briefing: Briefing | undefined;
  today: string;
  assistantName: string;
  formatTime(text: string): string;
}

const RUNS_SHOWN = 4;
const BRIEFING_SHOWN = 80;

/** Item i of n: the first at 7 %, the last at 93 %, evenly between; a lone item at 7 %. */
export function itemTop(i: number, n: number): number {
  return n === 1 ? 7 : 7 + (i * 86) / (n - 1);
}

/** Cards rise one after another; from the seventh on they rise together. */
export function riseDelay(i: number): number {
  return 0.05 + 0.08 * (Math.min(i + 1, 7) - 1);
}

/** "2m 5s" from a minute on, else "59s". */
export function formatDuration(seconds: number): string {
  return seconds >= 60 ? `${Math.floor(seconds / 60)}m ${seconds % 60}s` : `${seconds}s`;
}

const NO_STATUS_TEXT = 'No status reported.';

export function runText(run: RunRecord, briefing: Briefing | undefined, today: string): string {
  const { status } = run;
  if (status === 'failed') return run.error || 'failed';
  // A run still going (or in any other state) has not finished: it says its state, never what a
  // finished briefing or monitor would say.
  if (status !== 'completed') return status ? `${status[0].toUpperCase()}${status.slice(1)}.` : NO_STATUS_TEXT;
  const name = run.name.toLowerCase();
  if (name.includes('briefing') && briefing && run.start.startsWith(today)) {
    return briefingOpening(briefing.text, BRIEFING_SHOWN);
  }
  if (name.includes('monitor')) return 'Ran — no alert needed.';
  return run.dur ? `Succeeded in ${formatDuration(run.dur)}.` : 'Succeeded.';
}

function runStatusWord(status: string): string {
  if (status === 'failed') return 'FAILED';
  if (status === 'completed') return 'COMPLETED ✓';
  return status ? status.toUpperCase() : 'NO STATUS';
}

export function riverItems(input: RiverInput): RiverItem[] {
  const { today } = input;
  const runs = input.todaysRuns.slice(-RUNS_SHOWN).map((run, i) => ({
    kind: 'run' as const,
    key: `run-${i}-${run.start}`,
    time: clockOf(run.start),
    title: run.name,
    sub: runText(run, input.briefing, today),
    status: runStatusWord(run.status),
    failed: run.status === 'failed',
  }));
  const now = {
    kind: 'now' as const,
    key: 'now',
    time: 'NOW',
    title: 'All quiet',
    sub: `${input.assistantName} is listening — say the word.`,
    status: '● LIVE',
    failed: false,
  };
  const next = input.upcoming.map((automation) => {
    const at = automation.next_run;
    return {
      kind: 'next' as const,
      key: `next-${automation.id}`,
      time: at.startsWith(today) ? clockOf(at) : input.formatTime(at),
      title: automation.name,
      sub: automationRole(automation),
      status: 'SCHEDULED',
      failed: false,
    };
  });
  const items = [...runs, now, ...next];
  return items.map((item, i) => ({ ...item, top: itemTop(i, items.length), delay: riseDelay(i) }));
}
