// @vitest-environment node
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { DEFAULT_SETTINGS, type Settings } from '../foundation/settings.ts';
import { createMission, deleteMission, fetchRoleTemplates, listMissions, saveMission } from './bridgePanels.ts';
import { readMission, saveBody, type Mission } from './missionRecords.ts';
import { json, startTestServer, text, type Responder, type TestServer } from './testServer.ts';

let server: TestServer;
let settings: Settings;
const signal = new AbortController().signal;

beforeAll(async () => {
  server = await startTestServer();
  settings = { ...DEFAULT_SETTINGS, bridgeUrl: server.url, apiKey: 'k-9' };
});
afterAll(() => server.close());
beforeEach(() => {
  server.requests.length = 0;
});

const wire = {
  id: 'm-7',
  created: '2025-05-07T09:00:00',
  brief: 'Write the update.',
  business: 'Tandeo',
  title: 'Update',
  status: 'done',
  phase: 'done',
  plan: {
    title: 'Update',
    summary: '',
    deliverable: 'markdown document',
    researcher: null,
    strategist: 'Angle.',
    builder: 'Write.',
    reviewer: 'Check.',
  },
  roles: { builder: { status: 'done', task: 'Write.', output: 'Text', started: '2025-05-07T09:01:00', ended: '2025-05-07T09:02:00' } },
  log: [{ t: '2025-05-07T09:00:00', who: 'orchestrator', text: 'planning' }],
  deliverable: 'Text',
  summary: 'Done.',
  error: null,
  pinned: true,
};
const record = readMission(wire) as Mission;

type Operation = (settings: Settings) => Promise<unknown>;

describe('mission requests', () => {
  it.each<[string, Operation, Responder, string, unknown, unknown]>([
    ['listMissions', (s) => listMissions(s, signal), json(200, [wire, 'junk', { title: 'no id' }]), 'GET /missions', undefined, [record]],
    [
      'createMission',
      (s) => createMission(s, 'Write the update.', 'Tandeo', signal),
      json(201, { id: 'm-8', created: 'now', brief: 'Write the update.', business: 'Tandeo', title: 'Write', status: 'planning' }),
      'POST /missions',
      { brief: 'Write the update.', business: 'Tandeo' },
      { id: 'm-8', created: 'now', brief: 'Write the update.', business: 'Tandeo', title: 'Write', status: 'planning', roles: {}, log: [], deliverable: '', summary: '', error: null },
    ],
    [
      'saveMission sends the whole record but id and created, unknown members included',
      (s) => saveMission(s, record, signal),
      text(204, ''),
      'PUT /missions/m-7',
      (({ id: _id, created: _created, ...body }) => body)(wire),
      undefined,
    ],
    ['deleteMission', (s) => deleteMission(s, 'm/7', signal), text(200, ''), 'DELETE /missions/m%2F7', undefined, undefined],
    [
      'fetchRoleTemplates keeps the texts',
      (s) => fetchRoleTemplates(s, signal),
      json(200, { researcher: 'R {{task}}', builder: 7 }),
      'GET /operator/roles',
      undefined,
      { researcher: 'R {{task}}' },
    ],
  ])('%s', async (_, operation, responder, request, body, result) => {
    server.respond(responder);
    await expect(operation(settings)).resolves.toEqual(result);
    const sent = server.requests.at(-1)!;
    expect(`${sent.method} ${sent.url}`).toBe(request);
    expect(sent.headers.authorization).toBe('Bearer k-9');
    if (body === undefined) {
      expect(sent.body.length).toBe(0);
    } else {
      expect(sent.headers['content-type']).toBe('application/json');
      expect(JSON.parse(sent.body.toString())).toEqual(body);
    }
  });

  it.each<[string, Operation, Responder, string | RegExp]>([
    ['listMissions', (s) => listMissions(s, signal), json(500, { detail: 'disk full' }), 'Missions 500'],
    ['listMissions, body not JSON', (s) => listMissions(s, signal), text(200, '<html>'), /JSON/],
    ['createMission with a detail', (s) => createMission(s, '', 'Tandeo', signal), json(400, { detail: 'the brief is empty' }), 'the brief is empty'],
    ['createMission, body not JSON', (s) => createMission(s, 'b', 'Tandeo', signal), text(502, 'Bad Gateway'), 'Creating mission failed (502)'],
    ['createMission, answer without an id', (s) => createMission(s, 'b', 'Tandeo', signal), json(201, { title: 'b' }), 'Creating mission failed (201)'],
    ['saveMission ignores a detail', (s) => saveMission(s, record, signal), json(404, { detail: 'unknown' }), 'Saving mission failed (404)'],
    ['deleteMission', (s) => deleteMission(s, 'm-7', signal), json(500, {}), 'Deleting mission failed (500)'],
    ['fetchRoleTemplates with a detail', (s) => fetchRoleTemplates(s, signal), json(503, { detail: 'roles not installed' }), 'roles not installed'],
    ['fetchRoleTemplates', (s) => fetchRoleTemplates(s, signal), json(500, { detail: '' }), 'Operator roles 500'],
  ])('%s fails with its text', async (_, operation, responder, message) => {
    server.respond(responder);
    const failure = await operation(settings).then(
      () => new Error('succeeded'),
      (error: Error) => error,
    );
    if (message instanceof RegExp) expect(failure.message).toMatch(message);
    else expect(failure.message).toBe(message);
  });
});

describe('readMission', () => {
  it('reads every member and carries unknown ones along', () => {
    expect(record).toEqual(wire);
  });

  it.each<[string, Record<string, unknown>, Partial<Mission> | undefined]>([
    ['not an object', [] as unknown as Record<string, unknown>, undefined],
    ['no id', { ...wire, id: 7 }, undefined],
    ['an unknown status word reads as interrupted', { ...wire, status: 'archived' }, { status: 'interrupted' }],
    ['texts of the wrong type read as empty', { ...wire, title: 5, summary: null, error: 3 }, { title: '', summary: '', error: null }],
    ['a missing log and roles read as empty', { ...wire, log: 'x', roles: [] }, { log: [], roles: {} }],
    [
      'the four role keys read, other keys and an unknown state kept as written',
      { ...wire, roles: { orchestrator: { seen: 1 }, reviewer: { status: 'busy', task: 4 } } },
      { roles: { orchestrator: { seen: 1 }, reviewer: { status: 'busy', task: null, output: '' } } } as unknown as Partial<Mission>,
    ],
    ['a role without a state reads as idle', { ...wire, roles: { reviewer: { status: 3 } } }, { roles: { reviewer: { status: 'idle', task: null, output: '' } } }],
  ])('%s', (_, value, expected) => {
    const read = readMission(value);
    if (expected === undefined) expect(read).toBeUndefined();
    else expect(read).toEqual({ ...record, ...expected });
  });

  it('sends back the unknown members of the plan, the roles and the log entries exactly as they came', () => {
    const rich = {
      ...wire,
      plan: { ...wire.plan, priority: 2, owners: ['Ann', { team: 'ops' }] },
      roles: {
        builder: { ...wire.roles.builder, model: { name: 'large', temperature: 0.2 }, attempts: null },
        designer: { status: 'drafting', output: 'Logo' },
        strategist: { status: 'waiting-for-input', task: 'Angle.', output: '' },
      },
      log: [{ ...wire.log[0], level: 'info', tags: [] }, 'a note'],
    };
    const { id: _id, created: _created, ...body } = rich;
    const sent = JSON.parse(JSON.stringify(saveBody(readMission(rich)!)));
    expect(sent).toEqual({ ...body, log: [rich.log[0]] });
  });

  it.each([
    ['an unknown phase', { phase: 'shipping' }],
    ['a null plan', { plan: null }],
  ])('reads %s as missing, and a save sends none', (_, change) => {
    const read = readMission({ ...wire, ...change })!;
    const name = Object.keys(change)[0];
    expect(read[name as keyof Mission]).toBeUndefined();
    expect(JSON.parse(JSON.stringify(saveBody(read)))).not.toHaveProperty(name);
  });
});
