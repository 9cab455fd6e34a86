import { describe, expect, it } from 'vitest';
import { missionRun } from '../services/coreRun';
import {
  answer,
  failWith,
  fakeBridge,
  fakeCore,
  finished,
  fullScript,
  hold,
  logLines,
  PLAN,
  recordingHandlers,
  savedStates,
  settings,
  TEMPLATES,
  type Behaviour,
} from './fakeServices';
import { createMissionRunner } from './runner';
import { createMissionStore } from './store';
import { readMission } from '../services/missionRecords';
import type { Mission, RoleTemplates } from './vocabulary';

const BRIEF = 'Find 20 agencies.';
/** Lets every step that can go on go on. */
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const STOPPED_ERROR = 'Stopped by Dorin. Resume to continue from the last finished step.';

function setup(script: Record<string, Behaviour> = fullScript(), templates: RoleTemplates = TEMPLATES) {
  const bridge = fakeBridge(templates);
  const core = fakeCore();
  core.script(script);
  const lifetime = new AbortController();
  let clock = Date.UTC(2025, 4, 7, 7, 0, 0);
  const now = () => new Date((clock += 1000));
  const store = createMissionStore({ bridge, lifetime: lifetime.signal, now });
  const runner = createMissionRunner({
    store,
    services: { createMission: bridge.createMission, streamRun: core.streamRun, stopRun: core.stopRun },
    lifetime: lifetime.signal,
    now,
  });
  const handlers = recordingHandlers();
  const start = async (brief = `  ${BRIEF}\n`) => (await runner.startMission(settings, brief, 'Tandeo', handlers)).id;
  const record = (id: string) => store.snapshot().missions.find((mission) => mission.id === id) as Mission;
  const stepsAfter = (count: number) => core.steps().slice(count);
  return { bridge, core, store, runner, handlers, start, record, stepsAfter, lifetime };
}

const FULL_LOG = [
  'bridge: mission created',
  'orchestrator: planning',
  'orchestrator: plan: Research, rank, write openers.',
  'researcher: started',
  'strategist: started',
  'researcher: done · 18 chars',
  'strategist: done · 13 chars',
  'builder: started',
  'builder: done · 16 chars',
  'reviewer: started',
  'reviewer: done · 55 chars',
  'orchestrator: closing the mission',
  'orchestrator: delivered',
];

describe('a mission that runs through', () => {
  it('plans, researches side by side, builds, reviews and closes, saving after every change', async () => {
    const { bridge, core, store, start, record } = setup();
    const id = await start();

    expect(bridge.createMission).toHaveBeenCalledWith(settings, BRIEF, 'Tandeo', expect.any(AbortSignal));
    expect(record(id).roles).toEqual({});
    const done = await finished(store, id);

    expect(done).toMatchObject({
      status: 'done',
      phase: 'done',
      title: 'Twenty agencies',
      plan: PLAN,
      deliverable: '| Agency | Fit | City |',
      summary: 'Delivered the table.',
      error: null,
    });
    const stamp = expect.stringMatching(/^2025-05-07T\d\d:\d\d:\d\d$/);
    expect(done.roles).toEqual({
      researcher: { status: 'done', task: 'List agencies.', output: '12 agencies found.', started: stamp, ended: stamp },
      strategist: { status: 'done', task: 'Set the ranking.', output: 'Rank by size.', started: stamp, ended: stamp },
      builder: { status: 'done', task: 'Write the table.', output: '| Agency | Fit |', started: stamp, ended: stamp },
      reviewer: {
        status: 'done',
        task: 'Check every row.',
        output: 'Two fixes.\n## Final deliverable\n| Agency | Fit | City |',
        started: stamp,
        ended: stamp,
      },
    });
    expect(logLines(done)).toEqual(FULL_LOG);
    expect(done.log.slice(1).every((entry) => /^2025-05-07T\d\d:\d\d:\d\d$/.test(entry.t))).toBe(true);

    expect(core.runs.map((run) => run.input)).toEqual([
      'plan|Kesto|Dorin|Tandeo|2025-05-07|Find 20 agencies.|',
      'researcher|List agencies.',
      'strategist|Set the ranking.',
      'builder|Write the table.|ranked table|12 agencies found.|Rank by size.|',
      'reviewer|Check every row.|12 agencies found.|Rank by size.|| Agency | Fit |',
      'deliver|Twenty agencies|Two fixes.\n## Final deliverable\n| Agency | Fit | City ||',
    ]);
    expect(core.runs.every((run) => run.mode === missionRun)).toBe(true);

    // Saves made while one of the mission is on its way go as the latest of them.
    await settle();
    expect(savedStates(bridge.saves)).toEqual([
      'planning/plan',
      'planning/plan',
      'working/research',
      'working/research',
      'working/build',
      'working/build',
      'reviewing/review',
      'delivering/deliver',
      'done/done',
    ]);
    expect(bridge.saves.at(-1)).toEqual(done);
    const { running, live, tools } = store.snapshot();
    expect([running.size, live.size, tools.size]).toEqual([0, 0, 0]);
  });

  it('streams each step into the store and passes approvals, tools and the run end to the main screen', async () => {
    const { core, store, start, handlers } = setup({ ...fullScript(), builder: hold });
    const id = await start();
    const builder = await core.started('builder');
    const key = `${id}:builder`;
    const entries = () => ({ live: store.snapshot().live.get(key), tool: store.snapshot().tools.get(key), run: store.snapshot().runs.get(key) });

    expect(entries()).toEqual({ live: '', tool: undefined, run: builder.runId });
    builder.tool('gmail_search', 'started');
    builder.token('| Agency');
    expect(entries()).toEqual({ live: '| Agency', tool: 'gmail_search', run: builder.runId });
    const approval = builder.approval('Send the table?');
    builder.tool('other_tool', 'completed');
    builder.token(' |');
    expect(entries()).toEqual({ live: '| Agency |', tool: undefined, run: builder.runId });
    expect(store.snapshot().running.has(id)).toBe(true);

    builder.complete('| Agency | Fit |');
    await finished(store, id);
    expect(handlers.seen.filter((line) => !line.startsWith('ended'))).toEqual([
      'tool started: gmail_search',
      `approval ${approval.runId}: Send the table?`,
      'tool completed: other_tool',
    ]);
    expect(handlers.seen.filter((line) => line.startsWith('ended'))).toEqual(core.runs.map((run) => `ended ${run.runId}`));
    expect(entries()).toEqual({ live: undefined, tool: undefined, run: undefined });
  });

  it('runs only the researcher when the plan names no strategist', async () => {
    const { core, store, start } = setup({ ...fullScript({ ...PLAN, strategist: null }) });
    const done = await finished(store, await start());

    expect(done.roles.strategist).toEqual({ status: 'skipped', task: null, output: '' });
    expect(core.steps()).toEqual(['plan', 'researcher', 'builder', 'reviewer', 'deliver']);
    expect(core.runs[2].input).toBe('builder|Write the table.|ranked table|12 agencies found.||');
    expect(logLines(done).slice(3, 6)).toEqual(['researcher: started', 'researcher: done · 18 chars', 'builder: started']);
  });

  it('falls back to builder and reviewer on the brief when the plan is not usable', async () => {
    const { core, store, start } = setup({ ...fullScript(), plan: answer('Let me think {about it}. {"title": "T"}') });
    const done = await finished(store, await start());

    expect(done).toMatchObject({ status: 'done', title: BRIEF });
    expect(done.roles).toMatchObject({
      researcher: { status: 'skipped', task: null },
      strategist: { status: 'skipped', task: null },
      builder: { status: 'done', task: BRIEF },
      reviewer: { status: 'done', task: 'Check that the deliverable meets the brief completely.' },
    });
    expect(logLines(done)[2]).toBe('orchestrator: plan was not valid JSON — running builder + reviewer on the brief');
    expect(core.steps()).toEqual(['plan', 'builder', 'reviewer', 'deliver']);
  });

  it.each([
    ['the whole review without the heading', 'Looks complete.', 'Looks complete.'],
    ["the builder's output when the heading has nothing after it", 'Fine.\n## Final deliverable\n', '| Agency | Fit |'],
  ])('delivers %s', async (_, review, deliverable) => {
    const { store, start } = setup({ ...fullScript(), reviewer: answer(review) });
    expect((await finished(store, await start())).deliverable).toBe(deliverable);
  });

  it('takes the text streamed so far from a run that ends without a completion', async () => {
    const { store, start } = setup({
      ...fullScript(),
      builder: (run) => {
        run.token('  half a table');
        run.close();
      },
    });
    const done = await finished(store, await start());
    expect(done.roles.builder?.output).toBe('half a table');
    expect(done.status).toBe('done');
  });

  it('runs several missions at once, each with its own entries and stop', async () => {
    const { core, store, runner, start, handlers } = setup({ ...fullScript(), plan: hold });
    const first = await start('First brief');
    const second = await start('Second brief');
    const [plan1, plan2] = await Promise.all([core.started('plan', 0), core.started('plan', 1)]);
    plan1.token('one');
    plan2.token('two');

    expect(store.snapshot().running).toEqual(new Set([first, second]));
    expect(new Map(store.snapshot().live)).toEqual(new Map([[`${first}:plan`, 'one'], [`${second}:plan`, 'two']]));
    expect(store.snapshot().missions.map((mission) => mission.id)).toEqual([second, first]);

    await runner.stopMission(settings, first);
    expect(core.stopped).toEqual([plan1.runId]);
    plan2.complete(JSON.stringify(PLAN));
    const [stopped, done] = await Promise.all([finished(store, first), finished(store, second)]);

    expect(stopped).toMatchObject({ status: 'interrupted', error: STOPPED_ERROR, brief: 'First brief' });
    expect(done).toMatchObject({ status: 'done', title: 'Twenty agencies', brief: 'Second brief' });
    expect(handlers.seen).toContain(`ended ${plan1.runId}`);
  });

  it('answers a refused creation with its error and puts nothing in the store', async () => {
    const { bridge, store, start } = setup();
    bridge.createMission.mockRejectedValueOnce(new Error('the brief is empty'));
    await expect(start('  ')).rejects.toThrow('the brief is empty');
    expect(store.snapshot().missions).toEqual([]);
  });
});

describe('failures', () => {
  it.each<[string, Record<string, Behaviour>, string[], Partial<Mission>, Record<string, unknown>]>([
    [
      'one of two research roles fails: the other carries on alone',
      { strategist: failWith('model error') },
      ['plan', 'researcher', 'strategist', 'builder', 'reviewer', 'deliver'],
      { status: 'done', phase: 'done', error: null },
      { strategist: { status: 'failed', output: 'model error' } },
    ],
    [
      'one research role cancelled at the Core counts as one research failure',
      { researcher: (run) => run.cancelAtCore() },
      ['plan', 'researcher', 'strategist', 'builder', 'reviewer', 'deliver'],
      { status: 'done', phase: 'done', error: null },
      { researcher: { status: 'failed', output: 'stopped' } },
    ],
    [
      'both research roles fail',
      { researcher: failWith('no sources'), strategist: failWith('model error') },
      ['plan', 'researcher', 'strategist'],
      { status: 'failed', phase: 'research', error: 'research and strategy both failed' },
      { researcher: { status: 'failed', output: 'no sources' }, strategist: { status: 'failed', output: 'model error' } },
    ],
    [
      'the only research role fails',
      { plan: answer(JSON.stringify({ ...PLAN, strategist: null })), researcher: failWith('no sources') },
      ['plan', 'researcher'],
      { status: 'failed', phase: 'research', error: 'research and strategy both failed' },
      { researcher: { status: 'failed', output: 'no sources' }, strategist: { status: 'skipped' } },
    ],
    [
      'the builder fails',
      { builder: failWith('Core answered 500') },
      ['plan', 'researcher', 'strategist', 'builder'],
      { status: 'failed', phase: 'build', error: 'Core answered 500' },
      { builder: { status: 'failed', output: 'Core answered 500' } },
    ],
    [
      'the builder is cancelled at the Core: the mission counts as stopped',
      { builder: (run) => run.cancelAtCore() },
      ['plan', 'researcher', 'strategist', 'builder'],
      { status: 'interrupted', phase: 'build', error: STOPPED_ERROR },
      { builder: { status: 'failed', output: 'stopped' } },
    ],
    [
      'a step that fails with an abort not asked for here: the mission counts as stopped',
      { builder: failWith('Request Aborted by the network') },
      ['plan', 'researcher', 'strategist', 'builder'],
      { status: 'interrupted', phase: 'build', error: STOPPED_ERROR },
      { builder: { status: 'failed', output: 'Request Aborted by the network' } },
    ],
    [
      'the closing step fails',
      { deliver: failWith('run failed') },
      ['plan', 'researcher', 'strategist', 'builder', 'reviewer', 'deliver'],
      { status: 'failed', phase: 'deliver', error: 'run failed', summary: '', deliverable: '| Agency | Fit | City |' },
      { reviewer: { status: 'done' } },
    ],
  ])('%s', async (_, changes, steps, mission, roles) => {
    const { bridge, core, store, start } = setup({ ...fullScript(), ...changes });
    const ended = await finished(store, await start());

    expect(core.steps()).toEqual(steps);
    expect(ended).toMatchObject({ ...mission, roles });
    const failedRoles = Object.entries(ended.roles).filter(([, role]) => role.status === 'failed');
    for (const [id, role] of failedRoles) expect(logLines(ended)).toContain(`${id}: failed: ${role.output}`);
    const last = ended.status === 'failed' ? `orchestrator: failed: ${ended.error}` : ended.status === 'done' ? 'orchestrator: delivered' : 'orchestrator: stopped';
    expect(logLines(ended).at(-1)).toBe(last);
    await settle();
    expect(bridge.saves.at(-1)).toEqual(ended);
  });

  it('fails the mission with the message of a failed template fetch, and fetches again for the next', async () => {
    const { bridge, core, store, start } = setup();
    bridge.fetchRoleTemplates.mockRejectedValueOnce(new Error('Operator roles 503'));
    const failed = await finished(store, await start());

    expect(failed).toMatchObject({ status: 'failed', error: 'Operator roles 503', roles: {} });
    expect(failed.phase).toBeUndefined();
    expect(logLines(failed)).toEqual(['bridge: mission created', 'orchestrator: failed: Operator roles 503']);
    expect(core.runs).toEqual([]);

    expect((await finished(store, await start())).status).toBe('done');
    expect(bridge.fetchRoleTemplates).toHaveBeenCalledTimes(2);
  });

  it('fails the role whose template is missing', async () => {
    const { builder: _, ...withoutBuilder } = TEMPLATES;
    const { store, start } = setup(fullScript(), withoutBuilder);
    const failed = await finished(store, await start());
    const message = 'The role template "builder" is missing';
    expect(failed).toMatchObject({ status: 'failed', phase: 'build', error: message, roles: { builder: { status: 'failed', output: message } } });
  });
});

describe('stop and resume', () => {
  it.each<[string, string, Partial<Mission>, Record<string, unknown>, string[], string[]]>([
    [
      'planning',
      'plan',
      { phase: 'plan', title: 'New mission' },
      {},
      ['orchestrator: planning', 'orchestrator: stopped'],
      ['plan', 'researcher', 'strategist', 'builder', 'reviewer', 'deliver'],
    ],
    [
      'research',
      'researcher',
      { phase: 'research' },
      { researcher: { status: 'idle', output: '' }, strategist: { status: 'done', output: 'Rank by size.' } },
      ['researcher: started', 'strategist: started', 'strategist: done · 13 chars', 'orchestrator: stopped'],
      ['researcher', 'builder', 'reviewer', 'deliver'],
    ],
    [
      'build',
      'builder',
      { phase: 'build', deliverable: '' },
      { builder: { status: 'idle', output: '', task: 'Write the table.' }, researcher: { status: 'done' } },
      ['builder: started', 'orchestrator: stopped'],
      ['builder', 'reviewer', 'deliver'],
    ],
    [
      'closing',
      'deliver',
      { phase: 'deliver', summary: '', deliverable: '| Agency | Fit | City |' },
      { reviewer: { status: 'done' } },
      ['orchestrator: closing the mission', 'orchestrator: stopped'],
      ['deliver'],
    ],
  ])('a stop during %s keeps finished steps, and resuming runs the rest', async (_, step, mission, roles, logTail, resumed) => {
    const { bridge, core, store, runner, start, handlers, stepsAfter } = setup({ ...fullScript(), [step]: hold });
    const id = await start();
    const held = await core.started(step);
    held.token('partial');
    await settle();

    await runner.stopMission(settings, id);
    const stopped = await finished(store, id);

    expect(core.stopped).toEqual([held.runId]);
    expect(handlers.seen).toContain(`ended ${held.runId}`);
    expect(stopped).toMatchObject({ ...mission, status: 'interrupted', error: STOPPED_ERROR, roles });
    expect(stopped.plan === undefined).toBe(step === 'plan');
    expect(logLines(stopped).slice(-logTail.length)).toEqual(logTail);
    expect(bridge.saves.at(-1)).toEqual(stopped);
    expect(store.snapshot().live.size).toBe(0);

    const before = core.runs.length;
    core.script(fullScript());
    runner.resumeMission(settings, id, handlers);
    expect(store.snapshot().running.has(id)).toBe(true);
    const done = await finished(store, id);

    expect(stepsAfter(before)).toEqual(resumed);
    expect(done).toMatchObject({ status: 'done', phase: 'done', error: null, summary: 'Delivered the table.' });
    const log = logLines(done);
    expect(log.slice(log.indexOf('Dorin: resumed') - 1, log.indexOf('Dorin: resumed') + 1)).toEqual([
      'orchestrator: stopped',
      'Dorin: resumed',
    ]);
    expect(log.at(-1)).toBe('orchestrator: delivered');
  });

  const done = (task: string, output: string) => ({ status: 'done' as const, task, output });
  it.each<[string, Partial<Mission>, string[]]>([
    [
      'a finished mission runs no step',
      {
        status: 'done',
        phase: 'done',
        summary: 'Closed.',
        roles: { researcher: done('R', 'r'), strategist: done('S', 's'), builder: done('B', 'b'), reviewer: done('V', 'v') },
      },
      [],
    ],
    [
      'an idle role without a task is not ready',
      {
        roles: {
          researcher: { status: 'idle', task: '', output: '' },
          strategist: { status: 'skipped', task: null, output: '' },
          builder: { status: 'idle', task: 'B', output: '' },
          reviewer: { status: 'idle', task: 'V', output: '' },
        },
      },
      ['builder', 'reviewer', 'deliver'],
    ],
    [
      'a role found working at load runs again, a finished one is kept',
      {
        roles: {
          researcher: { status: 'working', task: 'R', output: '' },
          strategist: done('S', 's'),
          builder: { status: 'idle', task: 'B', output: '' },
          reviewer: { status: 'idle', task: 'V', output: '' },
        },
      },
      ['researcher', 'builder', 'reviewer', 'deliver'],
    ],
  ])('resuming a mission loaded from the Bridge: %s', async (_, changes, steps) => {
    const { core, store, runner, handlers } = setup();
    store.putMission({
      id: 'm-9',
      created: '2025-05-01T09:00:00',
      brief: BRIEF,
      business: 'Tandeo',
      title: 'Loaded',
      status: 'interrupted',
      phase: 'research',
      plan: PLAN,
      roles: {},
      log: [],
      deliverable: '',
      summary: '',
      error: 'Interrupted',
      ...changes,
    });
    runner.resumeMission(settings, 'm-9', handlers);
    const resumed = await finished(store, 'm-9');
    expect(core.steps()).toEqual(steps);
    expect(resumed).toMatchObject({ status: 'done', phase: 'done', error: null });
    expect(logLines(resumed).slice(0, 1)).toEqual(['Dorin: resumed']);
    expect(logLines(resumed).at(-1)).toBe('orchestrator: delivered');
  });

  it('keeps what it does not know through a retry: a role state, members of roles, plan and log', async () => {
    const { bridge, core, store, runner, handlers } = setup();
    const loaded = readMission({
      id: 'm-9',
      created: '2025-05-01T09:00:00',
      brief: BRIEF,
      business: 'Tandeo',
      title: 'Loaded',
      status: 'failed',
      phase: 'build',
      plan: { ...PLAN, priority: 'high' },
      roles: {
        researcher: { status: 'waiting-for-input', task: 'R', output: 'half', asked: ['Which city?'] },
        strategist: { status: 'done', task: 'S', output: 's' },
        builder: { status: 'failed', task: 'B', output: 'tool crashed', model: { name: 'large' } },
        reviewer: { status: 'idle', task: 'V', output: '' },
        designer: { status: 'drafting' },
      },
      log: [{ t: '2025-05-01T09:00:00', who: 'orchestrator', text: 'planning', level: 'info' }],
      deliverable: '',
      summary: '',
      error: 'tool crashed',
    })!;
    store.putMission(loaded);
    runner.resumeMission(settings, 'm-9', handlers);
    const done = await finished(store, 'm-9');
    await settle();

    expect(core.steps()).toEqual(['builder', 'reviewer', 'deliver']);
    const sent = bridge.saves.at(-1)!;
    expect(sent.roles.researcher).toEqual(loaded.roles.researcher);
    expect(sent.roles).toMatchObject({ builder: { status: 'done', model: { name: 'large' } }, designer: { status: 'drafting' } });
    expect(sent.plan).toMatchObject({ priority: 'high' });
    expect(sent.log[0]).toMatchObject({ level: 'info' });
    expect(sent).toEqual(done);
  });

  it('retries a failed mission from the failed role, with the error cleared', async () => {
    const { core, store, runner, start, handlers, record, stepsAfter } = setup({ ...fullScript(), builder: failWith('tool crashed') });
    const id = await start();
    const failed = await finished(store, id);
    expect(failed).toMatchObject({ status: 'failed', error: 'tool crashed', phase: 'build' });

    core.script(fullScript());
    const before = core.runs.length;
    runner.resumeMission(settings, id, handlers);
    expect(record(id)).toMatchObject({ error: null, roles: { builder: { status: 'idle', output: '', task: 'Write the table.' } } });
    const done = await finished(store, id);

    expect(stepsAfter(before)).toEqual(['builder', 'reviewer', 'deliver']);
    expect(logLines(done).slice(-9)).toEqual([
      'builder: failed: tool crashed',
      'orchestrator: failed: tool crashed',
      'Dorin: resumed',
      'builder: started',
      'builder: done · 16 chars',
      'reviewer: started',
      'reviewer: done · 55 chars',
      'orchestrator: closing the mission',
      'orchestrator: delivered',
    ]);
    expect(done.status).toBe('done');
  });

  it('stops only a mission that runs here, and resumes only one that does not', async () => {
    const { core, store, runner, start, handlers } = setup({ ...fullScript(), builder: hold });
    const id = await start();
    await core.started('builder');
    const logLength = store.snapshot().missions[0].log.length;

    runner.resumeMission(settings, id, handlers);
    runner.resumeMission(settings, 'm-unknown', handlers);
    await runner.stopMission(settings, 'm-unknown');
    expect(store.snapshot().missions[0].log).toHaveLength(logLength);
    expect(core.stopRun).not.toHaveBeenCalled();
  });

  it('abandons every run without saving when the interface goes away', async () => {
    const { bridge, core, store, start, lifetime } = setup({ ...fullScript(), builder: hold });
    const id = await start();
    await core.started('builder');
    const saves = bridge.saves.length;

    lifetime.abort();
    await finished(store, id);
    expect(core.runs.at(-1)?.ended).toBe(true);
    expect(bridge.saves).toHaveLength(saves);
  });
});

describe('revision', () => {
  const REVISED_TASK = 'Write the table.\n\nRevision requested by Dorin: Shorter, more Dutch\nStart from the previous version and apply the revision fully.';

  it('builds and reviews again with the revision, and closes with its note', async () => {
    const { core, store, runner, start, handlers, record, stepsAfter } = setup();
    const id = await start();
    await finished(store, id);
    const before = core.runs.length;
    core.script({ ...fullScript(), builder: answer('| Agentschap | Past |'), deliver: answer('Revised.') });

    runner.reviseMission(settings, id, '  Shorter, more Dutch \n', handlers);
    expect(record(id)).toMatchObject({
      status: 'working',
      phase: 'build',
      summary: '',
      error: null,
      deliverable: '| Agency | Fit | City |',
      roles: {
        researcher: { status: 'done' },
        builder: { status: 'idle', task: REVISED_TASK, output: '' },
        reviewer: { status: 'idle', task: 'Check every row.', output: '' },
      },
    });
    expect(record(id).roles.builder).not.toHaveProperty('started');
    expect(logLines(record(id)).at(-1)).toBe('Dorin: Revision: Shorter, more Dutch');
    const done = await finished(store, id);

    expect(stepsAfter(before)).toEqual(['builder', 'reviewer', 'deliver']);
    expect(core.runs[before].input).toBe(`builder|${REVISED_TASK}|ranked table|12 agencies found.|Rank by size.|| Agency | Fit | City |`);
    expect(core.runs.at(-1)?.input).toMatch(/\|Revision that was applied in this round: Shorter, more Dutch$/);
    expect(done).toMatchObject({ status: 'done', summary: 'Revised.', plan: PLAN });
  });

  it('passes no revision note when a stopped revision is resumed', async () => {
    const { core, store, runner, start, handlers } = setup();
    const id = await start();
    await finished(store, id);
    core.script({ ...fullScript(), builder: hold });
    runner.reviseMission(settings, id, 'Add prices', handlers);
    await core.started('builder', 1);
    await runner.stopMission(settings, id);
    await finished(store, id);

    core.script(fullScript());
    runner.resumeMission(settings, id, handlers);
    await finished(store, id);
    expect(core.runs.filter((run) => run.step === 'builder').at(-1)?.input).toMatch(/\|\| Agency \| Fit \| City \|$/);
    expect(core.runs.at(-1)?.input).toBe('deliver|Twenty agencies|Two fixes.\n## Final deliverable\n| Agency | Fit | City ||');
  });

  it('leaves an unplanned, running or unknown mission alone', async () => {
    const { core, store, runner, start, handlers, record } = setup({ ...fullScript(), plan: failWith('no plan') });
    const unplanned = await start();
    await finished(store, unplanned);
    core.script({ ...fullScript(), builder: hold });
    const running = await start();
    await core.started('builder');
    const before = [record(unplanned), record(running)];

    for (const id of [unplanned, running, 'm-unknown']) runner.reviseMission(settings, id, 'Shorter', handlers);
    expect([record(unplanned), record(running)]).toEqual(before);
  });
});
