import { describe, expect, it } from 'vitest';
import type { MissionsSnapshot } from '../store';
import { TextMap } from '../textMap';
import type { Mission, RoleRecord } from '../vocabulary';
import { edgePath, edgeState, nodeState, nodeTexts, roleCardTexts, stepState, wordCount, type NodeState } from './missionGraph';

const role = (status: RoleRecord['status'], output = '', task: string | null = 'a task'): RoleRecord => ({
  status,
  task,
  output,
});

function mission(patch: Partial<Mission> = {}): Mission {
  return {
    id: 'm1',
    created: '2026-12-14T09:00:00',
    brief: 'Write the landing page.',
    business: 'Kestora OS',
    title: 'Landing page',
    status: 'working',
    roles: {},
    log: [],
    deliverable: '',
    summary: '',
    error: null,
    ...patch,
  };
}

const plan = { title: 'Landing page', summary: 'Research, then write.', deliverable: 'landing-page spec', researcher: 'r', strategist: 's', builder: 'b', reviewer: 'v' };

function snapshotOf(
  m: Mission,
  running: boolean,
  live: Record<string, string> = {},
  tools: Record<string, string> = {},
  runs: Record<string, string> = {},
): MissionsSnapshot {
  const fill = (entries: Record<string, string>) =>
    Object.entries(entries).reduce((map, [key, text]) => map.with(`m1:${key}`, text), TextMap.EMPTY);
  return { missions: [m], running: new Set(running ? [m.id] : []), live: fill(live), tools: fill(tools), runs: fill(runs) };
}

describe('node states', () => {
  it.each<[string, Partial<Mission>, boolean, Record<string, NodeState>]>([
    ['planning', { status: 'planning', phase: 'plan' }, true, { plan: 'working', researcher: 'idle', deliver: 'idle' }],
    ['planning failed', { status: 'failed', phase: 'plan' }, false, { plan: 'failed', deliver: 'idle' }],
    ['stopped in planning', { status: 'interrupted', phase: 'plan' }, false, { plan: 'idle' }],
    [
      'research with a skipped strategist',
      { phase: 'research', plan, roles: { researcher: role('working'), strategist: role('skipped') } },
      true,
      { plan: 'done', researcher: 'working', strategist: 'skipped', builder: 'idle' },
    ],
    ['delivering', { status: 'delivering', phase: 'deliver', plan }, true, { deliver: 'working' }],
    ['failed while delivering', { status: 'failed', phase: 'deliver', plan }, false, { plan: 'done', deliver: 'failed' }],
    ['failed in review', { status: 'failed', phase: 'review', plan }, false, { deliver: 'idle' }],
    ['done', { status: 'done', phase: 'done', plan }, false, { plan: 'done', deliver: 'done' }],
  ])('%s', (_, patch, running, expected) => {
    const m = mission(patch);
    for (const [id, state] of Object.entries(expected)) expect([id, nodeState(m, running, id as never)]).toEqual([id, state]);
  });
});

describe('edges', () => {
  it.each<[NodeState, NodeState, string]>([
    ['done', 'working', 'on'],
    ['idle', 'done', 'done'],
    ['done', 'skipped', 'skip'],
    ['done', 'failed', 'failed'],
    ['done', 'idle', 'next'],
    ['working', 'idle', 'plain'],
    ['skipped', 'idle', 'plain'],
  ])('from %s to %s reads %s', (from, to, state) => {
    expect(edgeState(from, to)).toBe(state);
  });

  it('runs straight between nodes at one height and curves between others', () => {
    expect(edgePath('builder', 'reviewer')).toBe('M 57 50 L 64 50');
    expect(edgePath('plan', 'researcher')).toBe('M 15 50 C 18.5 50 18.5 16 22 16');
    expect(edgePath('strategist', 'builder')).toBe('M 36 84 C 39.5 84 39.5 50 43 50');
  });
});

describe('steps strip', () => {
  it.each<[string, Partial<Mission>, string[]]>([
    ['building', { phase: 'build' }, ['done', 'done', 'working', 'plain', 'plain']],
    ['stopped in build', { status: 'interrupted', phase: 'build' }, ['done', 'done', 'working', 'plain', 'plain']],
    ['failed in review', { status: 'failed', phase: 'review' }, ['done', 'done', 'done', 'failed', 'plain']],
    ['done', { status: 'done', phase: 'done' }, ['done', 'done', 'done', 'done', 'done']],
    ['no phase yet', { status: 'planning' }, ['plain', 'plain', 'plain', 'plain', 'plain']],
  ])('%s', (_, patch, states) => {
    const m = mission(patch);
    expect((['plan', 'research', 'build', 'review', 'deliver'] as const).map((phase) => stepState(m, phase))).toEqual(states);
  });
});

describe('node texts', () => {
  const long = `# Title\n${'x'.repeat(100)} "quoted" {braces} \`code\` **end**`;
  it.each<[string, Partial<Mission>, Record<string, string>, Record<string, string>, { body: string; foot: string }]>([
    ['live text, cleaned, last 90 characters', { phase: 'build', roles: { builder: role('working') } }, { builder: long }, {}, { body: `${'x'.repeat(67)} quoted braces code end`, foot: 'WORKING' }],
    ['a running tool before any text', { phase: 'research', roles: { researcher: role('working') } }, {}, { researcher: 'web_search_deep' }, { body: 'using web search deep…', foot: 'WORKING' }],
    ['a streamed piece replaces the tool', { phase: 'research', roles: { researcher: role('working') } }, { researcher: 'Found' }, { researcher: 'web_search' }, { body: 'Found', foot: 'WORKING' }],
    ['working with nothing yet', { phase: 'research', roles: { researcher: role('working') } }, {}, {}, { body: 'working…', foot: 'WORKING' }],
    ['done from its result', { roles: { researcher: role('done', 'Revenue **€8,940**') } }, {}, {}, { body: 'Revenue €8,940', foot: 'DONE ✓' }],
    ['done without a result', { roles: { researcher: role('done') } }, {}, {}, { body: 'done', foot: 'DONE ✓' }],
    ['skipped', { roles: { researcher: role('skipped', '', null) } }, {}, {}, { body: 'not needed for this brief', foot: 'SKIPPED' }],
    ['idle', {}, {}, {}, { body: 'waiting', foot: 'IDLE' }],
    ['failed without a result', { roles: { researcher: role('failed') } }, {}, {}, { body: '', foot: 'FAILED' }],
  ])('%s', (_, patch, live, tools, expected) => {
    const m = mission(patch);
    const id = m.roles.builder ? 'builder' : 'researcher';
    expect(nodeTexts(m, snapshotOf(m, true, live, tools), id)).toMatchObject(expected);
  });

  it('gives plan and deliver their own tasks and results', () => {
    const m = mission({ status: 'done', phase: 'done', plan, summary: 'All shipped.' });
    const snapshot = snapshotOf(m, false);
    expect(nodeTexts(m, snapshot, 'plan')).toMatchObject({ task: 'Write the landing page.', result: 'Research, then write.' });
    expect(nodeTexts(m, snapshot, 'deliver')).toMatchObject({ task: 'Close the mission: summary, next steps, memory.', result: 'All shipped.' });
  });
});

describe('role cards', () => {
  const job = 'the job text';
  it.each<[string, Partial<Mission>, boolean, Record<string, string>, { state: string; text: string }]>([
    ['planning: the live plan text', { phase: 'plan' }, true, { plan: 'Thinking' }, { state: 'working', text: 'Thinking' }],
    ['an empty live entry still counts as the text', { phase: 'deliver', plan, summary: 'x' }, true, { deliver: '' }, { state: 'working', text: '—' }],
    ['done: plan summary and mission summary', { status: 'done', phase: 'done', plan, summary: 'Shipped.' }, false, {}, { state: 'done', text: 'Plan: Research, then write.\n\nShipped.' }],
    ['failed', { status: 'failed', phase: 'build', plan }, false, {}, { state: 'failed', text: 'Plan: Research, then write.' }],
    ['stopped after planning', { status: 'interrupted', phase: 'research', plan }, false, {}, { state: 'done', text: 'Plan: Research, then write.' }],
    ['nothing yet', { status: 'planning' }, false, {}, { state: 'idle', text: '—' }],
  ])('orchestrator %s', (_, patch, running, live, expected) => {
    const m = mission(patch);
    expect(roleCardTexts(m, snapshotOf(m, running, live), 'orchestrator', job)).toMatchObject(expected);
  });

  it('shows the job until a role has text, then the last 170 characters without marks', () => {
    const m = mission({ roles: { builder: role('done', `## Heading\n${'y'.repeat(200)}**`) } });
    const snapshot = snapshotOf(m, false);
    expect(roleCardTexts(m, snapshot, 'strategist', job)).toMatchObject({ state: 'idle', excerpt: job, text: '—' });
    expect(roleCardTexts(m, snapshot, 'builder', job).excerpt).toBe('y'.repeat(170));
  });
});

describe('word count', () => {
  it.each([
    ['one  two\nthree', 3],
    ['  padded words  ', 2],
    ['', 0],
  ])('%j has %i words', (text, count) => {
    expect(wordCount(text)).toBe(count);
  });
});
