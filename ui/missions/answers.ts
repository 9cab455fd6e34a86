// Reading the two Core answers the runner interprets: the orchestrator's plan and the reviewer's
// final deliverable.
import type { MissionPlan } from '../services/missionRecords.ts';
import { asRecord } from '../services/wire.ts';
import { firstChars } from '../foundation/text.ts';

const DEFAULT_DELIVERABLE = 'markdown document';
export const DEFAULT_REVIEWER_TASK = 'Check that the deliverable meets the brief completely.';
const TITLE_FROM_BRIEF = 50;

export interface PlanReading {
  plan: MissionPlan;
  /** False when the answer held no usable plan and the brief-only plan stands in. */
  parsed: boolean;
}

/** The JSON between the answer's first "{" and last "}", or undefined when there is none. */
function objectIn(answer: string): Record<string, unknown> | undefined {
  const first = answer.indexOf('{');
  const last = answer.lastIndexOf('}');
  if (first === -1 || last <= first) return undefined;
  try {
    const value: unknown = JSON.parse(answer.slice(first, last + 1));
    return typeof value === 'object' && value !== null && !Array.isArray(value) ? asRecord(value) : undefined;
  } catch {
    return undefined;
  }
}

/** A field counts when it is text with something other than white space in it. */
function counted(value: unknown): string | undefined {
  return typeof value === 'string' && value.trim() !== '' ? value.trim() : undefined;
}

/** The plan in the orchestrator's answer; without a usable one, builder and reviewer work on the
 * brief alone. A plan without a builder task is not usable. */
export function parsePlan(answer: string, brief: string): PlanReading {
  const fields = objectIn(answer);
  const builder = counted(fields?.builder);
  const title = firstChars(brief, TITLE_FROM_BRIEF);
  if (!fields || builder === undefined) {
    return {
      parsed: false,
      plan: {
        title,
        summary: '',
        deliverable: DEFAULT_DELIVERABLE,
        researcher: null,
        strategist: null,
        builder: brief,
        reviewer: DEFAULT_REVIEWER_TASK,
      },
    };
  }
  return {
    parsed: true,
    plan: {
      title: counted(fields.title) ?? title,
      summary: counted(fields.summary) ?? '',
      deliverable: counted(fields.deliverable) ?? DEFAULT_DELIVERABLE,
      researcher: counted(fields.researcher) ?? null,
      strategist: counted(fields.strategist) ?? null,
      builder,
      reviewer: counted(fields.reviewer) ?? DEFAULT_REVIEWER_TASK,
    },
  };
}

const DELIVERABLE_HEADING = /^##\s*final deliverable\s*$/i;

/** What follows the reviewer's "## Final deliverable" line, trimmed; the whole review without one.
 * Empty when the heading has nothing after it. */
export function extractDeliverable(review: string): string {
  let lineStart = 0;
  for (const line of review.split('\n')) {
    if (DELIVERABLE_HEADING.test(line)) return review.slice(lineStart + line.length + 1).trim();
    lineStart += line.length + 1;
  }
  return review;
}
