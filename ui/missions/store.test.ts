import { describe, expect, it } from 'vitest';
import { fakeBridge, settings } from './fakeServices';
import { createMissionStore, INTERRUPTED_AT_LOAD, type MissionStore } from './store';
import type { Mission, MissionStatus } from './vocabulary';

function mission(id: string, status: MissionStatus, changes: Partial<Mission> = {}): Mission {
  return {
    id,
    created: '2025-05-07T09:00:00',
    brief: `Brief ${id}`,
    business: 'Tandeo',
    title: `Mission ${id}`,
    status,
    roles: {},
    log: [],
    deliverable: '',
    summary: '',
    error: null,
    ...changes,
  };
}

/** Lets the fake Bridge answer every save on its way. */
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

/** What a runner does at its end: the final record is saved, then the mission stops running. */
function finish(store: MissionStore, status: MissionStatus): void {
  void store.save(settings, mission('r', status, { phase: 'build' }));
  store.setRunning('r', false);
}

function setup() {
  const bridge = fakeBridge();
  const lifetime = new AbortController();
  const store = createMissionStore({ bridge, lifetime: lifetime.signal, now: () => new Date(2025, 4, 7, 9, 30, 5) });
  const signal = new AbortController().signal;
  const ids = () => store.snapshot().missions.map((m) => m.id);
  return { bridge, store, signal, ids, lifetime };
}

describe('loading', () => {
  it('keeps final missions as listed, and finds unfinished ones interrupted and saves them so', async () => {
    const { bridge, store, signal, ids } = setup();
    bridge.listed = [
      mission('a', 'done'),
      mission('b', 'working', { phase: 'build' }),
      mission('c', 'failed', { error: 'tool crashed' }),
      mission('d', 'planning'),
      mission('e', 'interrupted', { error: 'Stopped by Dorin.' }),
    ];
    await store.loadMissions(settings, signal);

    expect(ids()).toEqual(['a', 'b', 'c', 'd', 'e']);
    const byId = new Map(store.snapshot().missions.map((m) => [m.id, m]));
    expect(byId.get('b')).toEqual({ ...bridge.listed[1], status: 'interrupted', error: INTERRUPTED_AT_LOAD, phase: 'build' });
    expect(byId.get('c')).toEqual(bridge.listed[2]);
    expect(bridge.saves.map((saved) => [saved.id, saved.status, saved.error])).toEqual([
      ['b', 'interrupted', INTERRUPTED_AT_LOAD],
      ['d', 'interrupted', INTERRUPTED_AT_LOAD],
    ]);

    bridge.saves.length = 0;
    bridge.listed = [...store.snapshot().missions];
    await store.loadMissions(settings, signal);
    expect(bridge.saves).toEqual([]);
  });

  it("keeps a running mission's state in memory, even when the Bridge's copy is older", async () => {
    const { bridge, store, signal, ids } = setup();
    const current = mission('r', 'reviewing', { phase: 'review', title: 'Planned title' });
    store.putMission(current);
    store.setRunning('r', true);
    bridge.listed = [mission('x', 'done'), mission('r', 'planning')];
    await store.loadMissions(settings, signal);

    expect(ids()).toEqual(['x', 'r']);
    expect(store.snapshot().missions[1]).toEqual(current);
    expect(bridge.saves).toEqual([]);
  });

  it('keeps a mission running here that the Bridge does not list yet, in front', async () => {
    const { bridge, store, signal, ids } = setup();
    store.putMission(mission('gone', 'done'));
    store.putMission(mission('r', 'working'));
    store.setRunning('r', true);
    bridge.listed = [mission('x', 'done')];
    await store.loadMissions(settings, signal);
    expect(ids()).toEqual(['r', 'x']);
    expect(bridge.saves).toEqual([]);
  });

  // The list answers with the Bridge's copies as they were when it was asked: a runner's later
  // saves are not in them.
  it.each<[string, (store: MissionStore) => void, MissionStatus]>([
    ['running when asked, failed before the answer', (store) => finish(store, 'failed'), 'failed'],
    ['running when asked, delivered before the answer', (store) => finish(store, 'done'), 'done'],
    ['started after the ask, still running', (store) => store.setRunning('r', true), 'working'],
  ])('keeps the store\'s copy of a mission %s, and saves nothing over it', async (_, meanwhile, status) => {
    const { bridge, store, signal } = setup();
    let answer: (missions: Mission[]) => void = () => {};
    bridge.listMissions.mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)));
    store.putMission(mission('r', 'working', { phase: 'build' }));
    if (status !== 'working') store.setRunning('r', true);
    const loading = store.loadMissions(settings, signal);
    meanwhile(store);
    answer([mission('r', 'working', { phase: 'research' }), mission('other', 'reviewing')]);
    await loading;

    expect(store.snapshot().missions.map((m) => [m.id, m.status, m.phase])).toEqual([
      ['r', status, 'build'],
      ['other', 'interrupted', undefined],
    ]);
    await settle();
    expect(bridge.saves.map((saved) => [saved.id, saved.status])).toEqual([
      ...(status === 'working' ? [] : [['r', status]]),
      ['other', 'interrupted'],
    ]);
  });

  it('finds interrupted a mission whose runner ended before the list was asked for', async () => {
    const { bridge, store, signal } = setup();
    store.putMission(mission('r', 'working'));
    store.setRunning('r', true);
    store.setRunning('r', false);
    bridge.listed = [mission('r', 'working')];
    await store.loadMissions(settings, signal);
    expect(store.snapshot().missions[0]).toMatchObject({ status: 'interrupted', error: INTERRUPTED_AT_LOAD });
  });

  it('raises a listing error and keeps the list', async () => {
    const { bridge, store, signal, ids } = setup();
    store.putMission(mission('a', 'done'));
    bridge.listMissions.mockRejectedValueOnce(new Error('Missions 500'));
    await expect(store.loadMissions(settings, signal)).rejects.toThrow('Missions 500');
    expect(ids()).toEqual(['a']);
  });

  it('drops the answer of a load that a newer one overtook', async () => {
    const { bridge, store, signal, ids } = setup();
    let answerOlder: (missions: Mission[]) => void = () => {};
    bridge.listMissions.mockImplementationOnce(() => new Promise((resolve) => (answerOlder = resolve)));
    const older = store.loadMissions(settings, signal);
    bridge.listed = [mission('new', 'done')];
    await store.loadMissions(settings, signal);
    answerOlder([mission('old', 'done')]);
    await older;
    expect(ids()).toEqual(['new']);
  });

  it('sends no save once the interface has gone away', async () => {
    const { bridge, store, signal, lifetime } = setup();
    lifetime.abort();
    bridge.listed = [mission('b', 'working')];
    await store.loadMissions(settings, signal);
    await store.save(settings, mission('c', 'working'));
    expect(bridge.saveMission).not.toHaveBeenCalled();
  });
});

describe('changes', () => {
  it('puts a copy with its own roles and log, in place or in front, and saves the copy', async () => {
    const { bridge, store, ids } = setup();
    store.putMission(mission('a', 'done'));
    const working = mission('b', 'working', { roles: { builder: { status: 'working', task: 't', output: '' } } });
    store.putMission(working);
    expect(ids()).toEqual(['b', 'a']);

    working.roles.reviewer = { status: 'idle', task: 'r', output: '' };
    store.appendLog(working, 'builder', 'started');
    working.status = 'reviewing';
    const held = store.snapshot().missions[0];
    expect(held).toMatchObject({ status: 'working', log: [] });
    expect(held.roles).not.toHaveProperty('reviewer');
    expect(held.roles.builder).toBe(working.roles.builder);

    await store.save(settings, working);
    expect(ids()).toEqual(['b', 'a']);
    expect(store.snapshot().missions[0]).toEqual(working);
    expect(store.snapshot().missions[0]).not.toBe(working);
    expect(bridge.saves).toEqual([working]);
  });

  it('sends the saves of one mission one at a time, in order, the latest of those that waited going last', async () => {
    const { bridge, store } = setup();
    const answers: Array<(failed?: boolean) => void> = [];
    bridge.saveMission.mockImplementation(async (_, saved) => {
      bridge.saves.push(structuredClone(saved));
      await new Promise<void>((resolve, reject) => answers.push((failed) => (failed ? reject(new Error('Saving mission failed (502)')) : resolve())));
    });
    const sent = () => bridge.saves.map((saved) => `${saved.id} ${saved.status}`);
    const settledSaves: string[] = [];
    const save = (record: Mission) => store.save(settings, record).then(() => settledSaves.push(`${record.id} ${record.status}`));

    void save(mission('a', 'working'));
    void save(mission('a', 'reviewing'));
    void save(mission('b', 'working'));
    void save(mission('a', 'delivering'));
    void save(mission('a', 'failed'));
    await settle();
    expect(sent()).toEqual(['a working', 'b working']);

    answers.shift()!(true);
    await settle();
    expect(sent()).toEqual(['a working', 'b working', 'a failed']);
    expect(settledSaves).toEqual(['a working']);

    answers.shift()!();
    answers.shift()!();
    await settle();
    expect(settledSaves).toEqual(['a working', 'b working', 'a reviewing', 'a delivering', 'a failed']);
    expect(store.snapshot().missions.find((m) => m.id === 'a')?.status).toBe('failed');

    void save(mission('a', 'done'));
    await settle();
    expect(sent().at(-1)).toBe('a done');
  });

  it('ignores a failed save', async () => {
    const { bridge, store } = setup();
    bridge.saveMission.mockRejectedValueOnce(new Error('Saving mission failed (500)'));
    await expect(store.save(settings, mission('a', 'working'))).resolves.toBeUndefined();
    expect(store.snapshot().missions).toHaveLength(1);
  });

  it('cuts a log text to 200 characters and stamps it with the local time', () => {
    const { store } = setup();
    const record = mission('a', 'working');
    store.appendLog(record, 'Dorin', 'x'.repeat(250));
    expect(record.log).toEqual([{ t: '2025-05-07T09:30:05', who: 'Dorin', text: 'x'.repeat(200) }]);
  });

  it('deletes at the Bridge first, and keeps the mission when the Bridge refuses', async () => {
    const { bridge, store, signal, ids } = setup();
    store.putMission(mission('a', 'done'));
    store.putMission(mission('b', 'failed'));
    bridge.deleteMission.mockRejectedValueOnce(new Error('Deleting mission failed (500)'));
    await expect(store.deleteMission(settings, 'a', signal)).rejects.toThrow('Deleting mission failed (500)');
    expect(ids()).toEqual(['b', 'a']);

    await store.deleteMission(settings, 'a', signal);
    expect(ids()).toEqual(['b']);
    expect(bridge.deleteMission).toHaveBeenLastCalledWith(settings, 'a', signal);
  });

  it('keeps live text and tools per step, and builds a new snapshot on every change', () => {
    const { store } = setup();
    const seen: unknown[] = [];
    const unsubscribe = store.subscribe(() => seen.push(store.snapshot()));

    store.setRunning('a', true);
    store.openStep('a', 'builder');
    store.appendLive('a', 'builder', 'Hel');
    store.appendLive('a', 'builder', 'lo');
    store.setTool('a', 'builder', 'gmail_search');
    const during = store.snapshot();
    const contents = ({ running, live, tools }: typeof during) => ({ running, live: new Map(live), tools: new Map(tools) });
    expect(contents(during)).toEqual({
      running: new Set(['a']),
      live: new Map([['a:builder', 'Hello']]),
      tools: new Map([['a:builder', 'gmail_search']]),
    });
    store.setTool('a', 'builder', undefined);
    store.closeStep('a', 'builder');
    store.setRunning('a', false);
    unsubscribe();
    store.setRunning('b', true);

    expect(seen).toHaveLength(8);
    expect(new Set(seen).size).toBe(8);
    expect(contents(during)).toMatchObject({ live: new Map([['a:builder', 'Hello']]), running: new Set(['a']) });
    expect(contents(store.snapshot())).toEqual({ live: new Map(), tools: new Map(), running: new Set(['b']) });
  });
});

describe('role templates', () => {
  it('are requested once for many missions, and again after a failed request', async () => {
    const { bridge, store, signal } = setup();
    bridge.fetchRoleTemplates.mockRejectedValueOnce(new Error('Operator roles 503'));
    await expect(store.fetchRoleTemplates(settings, signal)).rejects.toThrow('Operator roles 503');
    const answers = [];
    for (let i = 0; i < 3; i++) answers.push(await store.fetchRoleTemplates(settings, signal));
    expect(bridge.fetchRoleTemplates).toHaveBeenCalledTimes(2);
    expect(new Set(answers).size).toBe(1);
  });
});
