// How a mission reads on the mission control panel: the six graph nodes and their states, the
// edges between them, the steps strip, and the texts of nodes and role cards. Pure functions of
// the mission, whether it runs, and the store's live texts and tools.
import type { WaitingApprovals, WaitingApproval } from '../../conversation/approvals';
import type { MissionsSnapshot } from '../store';
import {
  PHASES,
  shownRoleStatus,
  stepEntryKey,
  type Mission,
  type OperatorRole,
  type Phase,
  type RoleStatus,
  type StepKey,
  type TeamRole,
} from '../vocabulary';

export type NodeId = StepKey;
export type NodeState = RoleStatus;
export type EdgeState = 'on' | 'done' | 'skip' | 'failed' | 'next' | 'plain';

export const NODE_WIDTH = 14;
export const NODE_HEIGHT = 24;

export interface GraphNode {
  id: NodeId;
  x: number;
  y: number;
  label: string;
}

export const NODES: readonly GraphNode[] = [
  { id: 'plan', x: 1, y: 38, label: 'PLAN' },
  { id: 'researcher', x: 22, y: 4, label: 'RESEARCH' },
  { id: 'strategist', x: 22, y: 72, label: 'STRATEGY' },
  { id: 'builder', x: 43, y: 38, label: 'BUILD' },
  { id: 'reviewer', x: 64, y: 38, label: 'REVIEW' },
  { id: 'deliver', x: 85, y: 38, label: 'DELIVER' },
];

export const EDGES: readonly (readonly [NodeId, NodeId])[] = [
  ['plan', 'researcher'],
  ['plan', 'strategist'],
  ['researcher', 'builder'],
  ['strategist', 'builder'],
  ['builder', 'reviewer'],
  ['reviewer', 'deliver'],
];

export const STEPS: readonly { label: string; phase: Phase }[] = [
  { label: 'Plan', phase: 'plan' },
  { label: 'Research · Strategy', phase: 'research' },
  { label: 'Build', phase: 'build' },
  { label: 'Review', phase: 'review' },
  { label: 'Deliver', phase: 'deliver' },
];

export const OPERATORS: readonly { id: OperatorRole; name: string; job: string }[] = [
  { id: 'orchestrator', name: 'Orchestrator', job: 'reads the brief, plans the mission, closes it with a summary' },
  { id: 'researcher', name: 'Researcher', job: 'facts, data and examples from your sources and the web — never invents' },
  { id: 'strategist', name: 'Strategist', job: 'angle, structure, success criteria — starts from the brand book' },
  { id: 'builder', name: 'Builder', job: 'produces the deliverable itself, complete and ready to use' },
  { id: 'reviewer', name: 'Reviewer', job: 'checks against the brief, fixes what is weak, returns the final version' },
];

const DELIVER_TASK = 'Close the mission: summary, next steps, memory.';
const EXCERPT_LENGTH = 90;
const CARD_TEXT_LENGTH = 170;

export const nodeById = (id: NodeId) => NODES.find((node) => node.id === id)!;

export function nodeState(mission: Mission, running: boolean, id: NodeId): NodeState {
  if (id === 'plan') {
    if (running && mission.phase === 'plan') return 'working';
    if (mission.plan) return 'done';
    return mission.status === 'failed' ? 'failed' : 'idle';
  }
  if (id === 'deliver') {
    if (running && mission.phase === 'deliver') return 'working';
    if (mission.status === 'done') return 'done';
    return mission.status === 'failed' && mission.phase === 'deliver' ? 'failed' : 'idle';
  }
  return shownRoleStatus(mission.roles[id]?.status ?? 'idle');
}

export function edgeState(from: NodeState, to: NodeState): EdgeState {
  if (to === 'working') return 'on';
  if (to === 'done') return 'done';
  if (to === 'skipped') return 'skip';
  if (to === 'failed') return 'failed';
  return from === 'done' ? 'next' : 'plain';
}

/** The edge in the canvas's own 100 × 100 units, from the middle of A's right side to the middle of B's left. */
export function edgePath(fromId: NodeId, toId: NodeId): string {
  const from = nodeById(fromId);
  const to = nodeById(toId);
  const [x1, y1, x2, y2] = [from.x + NODE_WIDTH, from.y + NODE_HEIGHT / 2, to.x, to.y + NODE_HEIGHT / 2];
  if (y1 === y2) return `M ${x1} ${y1} L ${x2} ${y2}`;
  const middle = (x1 + x2) / 2;
  return `M ${x1} ${y1} C ${middle} ${y1} ${middle} ${y2} ${x2} ${y2}`;
}

export type StepState = 'failed' | 'done' | 'working' | 'plain';

export function stepState(mission: Mission, phase: Phase): StepState {
  const p = mission.phase === undefined ? -1 : PHASES.indexOf(mission.phase);
  const s = PHASES.indexOf(phase);
  if (mission.status === 'failed' && s === p) return 'failed';
  if ((p >= 0 && s < p) || mission.status === 'done') return 'done';
  return s === p ? 'working' : 'plain';
}

/** The marks that would read as markup, gone; the tail of what is left. */
function cleanTail(text: string, length: number, marks: RegExp): string {
  return text.replace(marks, '').trim().slice(-length);
}
const cleanExcerpt = (text: string) => cleanTail(text, EXCERPT_LENGTH, /[#*`{}"]/g);
const usingTool = (tool: string) => `using ${tool.replaceAll('_', ' ')}…`;

export interface NodeTexts {
  state: NodeState;
  /** The live text while it streams. */
  live: string | undefined;
  result: string;
  task: string | null;
  body: string;
  foot: string;
}

const FOOT_WORDS: Record<NodeState, string> = {
  working: 'WORKING',
  done: 'DONE ✓',
  failed: 'FAILED',
  skipped: 'SKIPPED',
  idle: 'IDLE',
};

function nodeResult(mission: Mission, id: NodeId): string {
  if (id === 'plan') return mission.plan?.summary ?? '';
  if (id === 'deliver') return mission.summary;
  return mission.roles[id]?.output ?? '';
}

function nodeTask(mission: Mission, id: NodeId): string | null {
  if (id === 'plan') return mission.brief;
  if (id === 'deliver') return DELIVER_TASK;
  return mission.roles[id]?.task ?? null;
}

export function nodeTexts(mission: Mission, snapshot: MissionsSnapshot, id: NodeId): NodeTexts {
  const key = stepEntryKey(mission.id, id);
  const state = nodeState(mission, snapshot.running.has(mission.id), id);
  const live = snapshot.live.get(key);
  const tool = snapshot.tools.get(key);
  const result = nodeResult(mission, id);
  const excerpt = live ? cleanExcerpt(live) : tool ? usingTool(tool) : cleanExcerpt(result);
  let body = excerpt;
  if (state === 'skipped') body = 'not needed for this brief';
  else if (state === 'idle') body = 'waiting';
  else if (!excerpt) body = state === 'working' ? 'working…' : state === 'done' ? 'done' : '';
  return { state, live, result, task: nodeTask(mission, id), body, foot: FOOT_WORDS[state] };
}

export interface RoleCardTexts {
  state: NodeState;
  task: string | null;
  /** What the open card shows: the text, else "—". */
  text: string;
  /** What the closed card shows. */
  excerpt: string;
}

export function roleCardTexts(mission: Mission, snapshot: MissionsSnapshot, role: OperatorRole, job: string): RoleCardTexts {
  const running = snapshot.running.has(mission.id);
  let state: NodeState;
  let text: string;
  let task: string | null = null;
  if (role === 'orchestrator') {
    if (running && (mission.phase === 'plan' || mission.phase === 'deliver')) state = 'working';
    else if (mission.status === 'done') state = 'done';
    else if (mission.status === 'failed') state = 'failed';
    else state = mission.plan ? 'done' : 'idle';
    const planSummary = mission.plan?.summary ? `Plan: ${mission.plan.summary}` : '';
    const result = [planSummary, mission.summary].filter(Boolean).join('\n\n');
    // An entry that exists but is still empty counts as the text.
    const planLive = snapshot.live.get(stepEntryKey(mission.id, 'plan'));
    const deliverLive = snapshot.live.get(stepEntryKey(mission.id, 'deliver'));
    text = planLive ?? deliverLive ?? result;
  } else {
    const record = mission.roles[role as TeamRole];
    state = shownRoleStatus(record?.status ?? 'idle');
    task = record?.task ?? null;
    const key = stepEntryKey(mission.id, role as TeamRole);
    const live = snapshot.live.get(key);
    const tool = snapshot.tools.get(key);
    text = live ? live : tool ? usingTool(tool) : (record?.output ?? '');
  }
  return {
    state,
    task,
    text: text || '—',
    excerpt: text ? cleanTail(text, CARD_TEXT_LENGTH, /[#*`]/g) : job,
  };
}

export const WAITING_FOR_APPROVAL = 'waiting for your approval';

/** The approval that the step's open run waits for, if it waits for one. */
export function stepApproval(
  missionId: string,
  snapshot: MissionsSnapshot,
  approvals: WaitingApprovals,
  id: NodeId,
): WaitingApproval | undefined {
  const runId = snapshot.runs.get(stepEntryKey(missionId, id));
  return runId === undefined ? undefined : approvals.find((approval) => approval.runId === runId);
}

/** The deliverable's words: pieces between runs of white space. */
export function wordCount(text: string): number {
  const trimmed = text.trim();
  return trimmed ? trimmed.split(/\s+/).length : 0;
}
