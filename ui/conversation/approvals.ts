// The approvals that wait for the user. Several may wait at once: a chat turn and every mission
// step each ask on their own run. They are shown oldest first, with how many more wait, and each
// is answered by its id, so answering one leaves the others waiting.
import type { PendingApproval } from '../services/core';

export interface WaitingApproval extends PendingApproval {
  /** Names this request; a run that asks again makes a new one. */
  readonly id: string;
  /** Its answer is on its way: it is not answered again meanwhile. */
  readonly answering: boolean;
}

/** Oldest first. */
export type WaitingApprovals = readonly WaitingApproval[];

/** Appends a new request. A run waits for one answer at a time, so a request of a run that
 * already has one waiting takes that one's place at the end. */
export function withApproval(waiting: WaitingApprovals, approval: PendingApproval, id: string): WaitingApprovals {
  return [...waiting.filter((held) => held.runId !== approval.runId), { ...approval, id, answering: false }];
}

export function withoutApprovals(waiting: WaitingApprovals, gone: (approval: WaitingApproval) => boolean): WaitingApprovals {
  const kept = waiting.filter((approval) => !gone(approval));
  return kept.length === waiting.length ? waiting : kept;
}

export function withAnswering(waiting: WaitingApprovals, id: string, answering: boolean): WaitingApprovals {
  return waiting.map((approval) => (approval.id === id ? { ...approval, answering } : approval));
}

/** What the banner, the chat card and the inbox show: the oldest and how many more wait. */
export function oldestWaiting(waiting: WaitingApprovals): { approval: WaitingApproval; more: number } | null {
  return waiting.length === 0 ? null : { approval: waiting[0], more: waiting.length - 1 };
}
