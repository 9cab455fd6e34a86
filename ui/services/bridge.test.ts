// @vitest-environment node
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { DEFAULT_SETTINGS, type Settings } from '../foundation/settings.ts';
import {
  deleteSpecialist,
  fetchAppConfig,
  fetchAutomations,
  fetchSpecialists,
  fetchState,
  runAutomationAction,
  synthesizeSpeech,
  transcribeAudio,
} from './bridge.ts';
import {
  addSource,
  deleteDocument,
  fetchCatalog,
  fetchDocuments,
  fetchDocumentText,
  fetchGoals,
  fetchMemories,
  fetchRules,
  fetchRuns,
  goalAction,
  installIntegration,
  loginIntegration,
  removeIntegration,
  removeRule,
  removeSource,
  saveAppConfig,
  startGoal,
  storedDocumentName,
  testSource,
  uploadDocument,
} from './bridgePanels.ts';
import { readAppConfig } from './records.ts';
import type { SourceForm } from './panelRecords.ts';
import { json, startTestServer, text, type RecordedRequest, type Responder, type TestServer } from './testServer.ts';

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

const lastRequest = (): RecordedRequest => server.requests[server.requests.length - 1];

async function multipartOf(request: RecordedRequest): Promise<FormData> {
  return new Request('http://test.local/', {
    method: 'POST',
    headers: { 'content-type': String(request.headers['content-type']) },
    body: new Uint8Array(request.body),
  }).formData();
}

const sourceForm: SourceForm = {
  type: 'api',
  id: 'shop',
  name: 'Shop',
  business: 'tandeo',
  admin_url: '',
  base_url: 'https://shop.example/api',
  header_name: 'X-Key',
  header_value: 's3cret',
  account: '',
};

type Operation = (settings: Settings) => Promise<unknown>;

describe('each operation sends its request and reads its reply', () => {
  it.each<[string, Operation, Responder, string, unknown, unknown]>([
    ['fetchState', (s) => fetchState(s, false, signal), json(200, { approvals: [{}] }), 'GET /state', undefined, { approvals: [{}] }],
    ['fetchState fresh', (s) => fetchState(s, true, signal), json(200, {}), 'GET /state?refresh=1', undefined, {}],
    ['addSource', (s) => addSource(s, sourceForm, signal), json(201, { id: 'shop', detail: '12 tables' }), 'POST /sources', sourceForm, { id: 'shop', detail: '12 tables' }],
    ['addSource, reply not JSON', (s) => addSource(s, sourceForm, signal), text(200, 'created'), 'POST /sources', sourceForm, { id: '', detail: '' }],
    ['testSource', (s) => testSource(s, 'shop', signal), json(200, { detail: 'answers in 40 ms' }), 'POST /sources/shop/test', undefined, { detail: 'answers in 40 ms' }],
    ['removeSource', (s) => removeSource(s, 'shop', signal), text(204, ''), 'DELETE /sources/shop', undefined, undefined],
    ['fetchAppConfig', (s) => fetchAppConfig(s, signal), json(200, { onboarded: true, theme: 'x' }), 'GET /appconfig', undefined, { onboarded: true, wire: { onboarded: true, theme: 'x' } }],
    ['saveAppConfig', (s) => saveAppConfig(s, readAppConfig({ userName: 'Ana', theme: 'x' }), signal), json(200, { ok: true }), 'PUT /appconfig', { userName: 'Ana', theme: 'x' }, undefined],
    ['fetchAutomations', (s) => fetchAutomations(s, signal), json(200, [{ id: 'a1' }]), 'GET /cron', undefined, [{ id: 'a1' }]],
    ['runAutomationAction', (s) => runAutomationAction(s, 'a1', 'pause', signal), text(200, 'ok'), 'POST /cron/a1/pause', undefined, undefined],
    ['fetchCatalog', (s) => fetchCatalog(s, signal), json(200, [{ name: 'github', needs: [] }]), 'GET /mcp', undefined, [{ name: 'github', needs: [] }]],
    ['installIntegration', (s) => installIntegration(s, 'github', {}, signal), text(200, 'restarting'), 'POST /mcp/github/install', { keys: {} }, undefined],
    ['removeIntegration', (s) => removeIntegration(s, 'github', signal), text(200, ''), 'DELETE /mcp/github', undefined, undefined],
    ['loginIntegration', (s) => loginIntegration(s, 'github', signal), text(200, ''), 'POST /mcp/github/login', undefined, undefined],
    ['fetchRuns', (s) => fetchRuns(s, signal), json(200, [{ name: 'digest', dur: 4 }]), 'GET /runs?days=7', undefined, [{ name: 'digest', dur: 4 }]],
    ['fetchMemories', (s) => fetchMemories(s, signal), json(200, { items: [{ key: 'k', text: 't' }] }), 'GET /memories', undefined, [{ key: 'k', text: 't' }]],
    ['fetchGoals', (s) => fetchGoals(s, signal), json(200, [{ goal: 'g', status: 'active' }]), 'GET /goals', undefined, [{ goal: 'g', status: 'active' }]],
    ['startGoal', (s) => startGoal(s, 'clean up', signal), json(200, { note: 'on it' }), 'POST /goals', { text: 'clean up' }, 'on it'],
    ['startGoal, reply not JSON', (s) => startGoal(s, 'clean up', signal), text(200, 'ok'), 'POST /goals', { text: 'clean up' }, ''],
    ['goalAction', (s) => goalAction(s, 'clear', signal), text(200, ''), 'POST /goals/action', { action: 'clear' }, undefined],
    ['fetchRules', (s) => fetchRules(s, signal), json(200, { rules: ['git push*'] }), 'GET /rules', undefined, ['git push*']],
    ['fetchRules, none', (s) => fetchRules(s, signal), json(200, {}), 'GET /rules', undefined, []],
    ['removeRule', (s) => removeRule(s, 'git push*', signal), text(200, ''), 'POST /rules/remove', { pattern: 'git push*' }, undefined],
    ['fetchSpecialists', (s) => fetchSpecialists(s, signal), json(200, { specialists: [{ id: 'x' }] }), 'GET /specialists', undefined, [{ id: 'x' }]],
    ['fetchSpecialists, none', (s) => fetchSpecialists(s, signal), json(200, {}), 'GET /specialists', undefined, []],
    ['deleteSpecialist', (s) => deleteSpecialist(s, 'sales lead', signal), text(200, ''), 'DELETE /specialists/sales%20lead', undefined, undefined],
    ['fetchDocuments', (s) => fetchDocuments(s, signal), json(200, { documents: [{ name: 'a.pdf' }] }), 'GET /documents', undefined, [{ name: 'a.pdf' }]],
    ['fetchDocuments, none', (s) => fetchDocuments(s, signal), json(200, {}), 'GET /documents', undefined, []],
    ['fetchDocumentText', (s) => fetchDocumentText(s, 'Q3 notes.pdf', signal), json(200, { text: 'Omzet' }), 'GET /documents/Q3%20notes.pdf/text', undefined, 'Omzet'],
    ['fetchDocumentText, none', (s) => fetchDocumentText(s, 'a.md', signal), json(200, {}), 'GET /documents/a.md/text', undefined, ''],
    ['deleteDocument', (s) => deleteDocument(s, 'Q3 notes.pdf', signal), text(200, ''), 'DELETE /documents/Q3%20notes.pdf', undefined, undefined],
  ])('%s', async (_, operation, responder, request, body, result) => {
    server.respond(responder);
    const reply = await operation(settings);
    // Records read from a reply carry every member; the table names the ones that matter.
    if (typeof result === 'object' && result !== null) expect(reply).toMatchObject(result);
    else expect(reply).toBe(result);
    const sent = lastRequest();
    expect(`${sent.method} ${sent.url}`).toBe(request);
    expect(sent.headers.authorization).toBe('Bearer k-9');
    if (body === undefined) {
      expect(sent.body.length).toBe(0);
    } else {
      expect(sent.headers['content-type']).toBe('application/json');
      expect(JSON.parse(sent.body.toString())).toEqual(body);
    }
  });

  // The panels' lists: an entry that is not a record is dropped, and so is one without the key its
  // requests are addressed by; a member of the wrong kind reads as missing.
  it.each<[string, Operation, unknown, unknown]>([
    [
      'fetchAutomations',
      (s) => fetchAutomations(s, signal),
      [null, { id: '' }, { name: 'no id' }, { id: 'a1', name: 7, enabled: 'yes', next_run: null }],
      [{ id: 'a1', name: '', schedule: '', enabled: false, last_run: '', last_status: '', next_run: '' }],
    ],
    ['fetchAutomations, an object in place of the list', (s) => fetchAutomations(s, signal), { id: 'a1' }, []],
    ['fetchRuns', (s) => fetchRuns(s, signal), [null, { name: 'digest', dur: 2.5, status: null }], [{ name: 'digest', status: '', start: '', error: '' }]],
    ['fetchGoals', (s) => fetchGoals(s, signal), ['goal', { goal: 5, turns_used: -1, max_turns: 20 }], [{ goal: '', status: '', max_turns: 20 }]],
    [
      'fetchCatalog',
      (s) => fetchCatalog(s, signal),
      [{ description: 'no name' }, { name: 'github', installed: 1, needs: ['TOKEN', null, 3] }],
      [{ name: 'github', description: '', installed: false, auth: '', needs: ['TOKEN'] }],
    ],
    ['fetchMemories', (s) => fetchMemories(s, signal), { items: [null, { key: 'k', text: ['t'] }] }, [{ key: 'k', text: '' }]],
    ['fetchMemories, an object in place of the list', (s) => fetchMemories(s, signal), { items: { key: 'k' } }, []],
    [
      'fetchDocuments',
      (s) => fetchDocuments(s, signal),
      { documents: [{ name: '' }, { name: 'a.pdf', kind: 'PDF', size: '12 kB' }] },
      [{ name: 'a.pdf', kind: 'PDF' }],
    ],
    ['fetchRules', (s) => fetchRules(s, signal), { rules: ['git push*', null, 3, ''] }, ['git push*', '']],
    [
      'fetchSpecialists',
      (s) => fetchSpecialists(s, signal),
      { specialists: [{ name: 'no id' }, { id: 'seo', palette: ['#112233', null] }] },
      [{ id: 'seo', name: '', desc: '', palette: ['#112233'] }],
    ],
  ])('%s reads only what is usable', async (_, operation, answer, records) => {
    server.respond(json(200, answer));
    expect(await operation(settings)).toEqual(records);
  });

  it('synthesizeSpeech answers the audio bytes', async () => {
    const audio = Buffer.from([0x49, 0x44, 0x33, 0x00, 0xff]);
    server.respond(text(200, audio, 'audio/mpeg'));
    const bytes = await synthesizeSpeech(settings, 'Goedemorgen', signal);
    expect(Buffer.from(bytes)).toEqual(audio);
    expect(JSON.parse(lastRequest().body.toString())).toEqual({ text: 'Goedemorgen' });
    expect(lastRequest().headers['content-type']).toBe('application/json');
  });
});

describe('failures', () => {
  it.each<[string, Operation, Responder, string | RegExp]>([
    ['fetchState', (s) => fetchState(s, false, signal), json(503, { detail: 'gathering' }), 'Bridge 503'],
    ['fetchState, body not JSON', (s) => fetchState(s, false, signal), text(200, '<html>'), /JSON/],
    ['transcribeAudio', (s) => transcribeAudio(s, new Blob(['x']), signal), json(500, { detail: 'no model' }), 'STT 500'],
    ['synthesizeSpeech with a detail', (s) => synthesizeSpeech(s, 'hi', signal), json(500, { detail: 'voice offline' }), 'voice offline'],
    ['synthesizeSpeech, JSON without detail', (s) => synthesizeSpeech(s, 'hi', signal), json(500, { error: 'x' }), 'TTS 500'],
    ['synthesizeSpeech, body not JSON', (s) => synthesizeSpeech(s, 'hi', signal), text(502, 'Bad Gateway'), 'TTS 502'],
    ['addSource with a detail', (s) => addSource(s, sourceForm, signal), json(400, { detail: 'admin_url is required' }), 'admin_url is required'],
    ['addSource with an empty detail', (s) => addSource(s, sourceForm, signal), json(400, { detail: '' }), 'Adding failed (400)'],
    ['testSource', (s) => testSource(s, 'shop', signal), text(500, 'boom'), 'Test failed (500)'],
    ['removeSource ignores a detail', (s) => removeSource(s, 'shop', signal), json(404, { detail: 'unknown' }), 'Removal failed (404)'],
    ['fetchAppConfig', (s) => fetchAppConfig(s, signal), json(500, {}), 'Config 500'],
    ['saveAppConfig', (s) => saveAppConfig(s, readAppConfig({}), signal), json(500, {}), 'Config opslaan 500'],
    ['fetchAutomations', (s) => fetchAutomations(s, signal), json(500, {}), 'Werk 500'],
    ['runAutomationAction', (s) => runAutomationAction(s, 'a1', 'resume', signal), json(409, {}), 'resume failed (409)'],
    ['fetchCatalog', (s) => fetchCatalog(s, signal), json(500, {}), 'Catalog 500'],
    ['installIntegration with a detail', (s) => installIntegration(s, 'github', { TOKEN: 't' }, signal), json(422, { detail: 'TOKEN is invalid' }), 'TOKEN is invalid'],
    ['installIntegration', (s) => installIntegration(s, 'github', {}, signal), text(500, 'x'), 'Install failed (500)'],
    ['removeIntegration', (s) => removeIntegration(s, 'github', signal), json(500, {}), 'Removal failed (500)'],
    ['loginIntegration', (s) => loginIntegration(s, 'github', signal), json(500, {}), 'Login failed (500)'],
    ['fetchRuns', (s) => fetchRuns(s, signal), json(500, {}), 'Runs 500'],
    ['fetchMemories', (s) => fetchMemories(s, signal), json(500, {}), 'Memory 500'],
    ['fetchGoals', (s) => fetchGoals(s, signal), json(500, {}), 'Goals 500'],
    ['startGoal with a detail', (s) => startGoal(s, 'g', signal), json(409, { detail: 'a goal is running' }), 'a goal is running'],
    ['startGoal', (s) => startGoal(s, 'g', signal), json(500, {}), 'Starting goal failed (500)'],
    ['goalAction', (s) => goalAction(s, 'pause', signal), json(500, {}), 'Goal action failed (500)'],
    ['fetchRules', (s) => fetchRules(s, signal), json(500, {}), 'rules failed (500)'],
    ['removeRule', (s) => removeRule(s, 'p', signal), json(500, {}), 'remove failed (500)'],
    ['fetchSpecialists', (s) => fetchSpecialists(s, signal), json(500, {}), 'specialists failed (500)'],
    ['deleteSpecialist', (s) => deleteSpecialist(s, 'x', signal), json(500, {}), 'delete failed (500)'],
    ['fetchDocuments', (s) => fetchDocuments(s, signal), json(500, {}), 'documents failed (500)'],
    ['uploadDocument', (s) => uploadDocument(s, new File(['x'], 'a.txt'), signal), json(413, {}), 'upload failed (413)'],
    ['fetchDocumentText, no preview', (s) => fetchDocumentText(s, 'a.zip', signal), json(415, { detail: 'binary' }), 'no text preview for this file type'],
    ['fetchDocumentText', (s) => fetchDocumentText(s, 'a.md', signal), json(404, {}), 'text failed (404)'],
    ['deleteDocument', (s) => deleteDocument(s, 'a.md', signal), json(500, {}), 'delete failed (500)'],
  ])('%s', async (_, operation, responder, message) => {
    server.respond(responder);
    const failure = await operation(settings).then(
      () => new Error('succeeded'),
      (error: Error) => error,
    );
    if (message instanceof RegExp) expect(failure.message).toMatch(message);
    else expect(failure.message).toBe(message);
  });

  it('passes a transport failure on with the platform message', async () => {
    const nowhere = { ...settings, bridgeUrl: 'http://127.0.0.1:9' };
    await expect(fetchState(nowhere, false, signal)).rejects.toThrow('fetch failed');
  });

  it('cancels through the signal', async () => {
    server.respond(() => new Promise(() => {}));
    const controller = new AbortController();
    const pending = fetchAutomations(settings, controller.signal);
    setTimeout(() => controller.abort(), 20);
    await expect(pending).rejects.toMatchObject({ name: 'AbortError' });
  });
});

describe('uploads', () => {
  it.each([
    ['audio/webm;codecs=opus', 'a.webm'],
    ['audio/mp4', 'a.m4a'],
    ['audio/ogg', 'a.wav'],
    ['', 'a.wav'],
  ])('a %s recording is sent as %s, and the words come back trimmed', async (type, fileName) => {
    server.respond(json(200, { text: '  wat staat er vandaag?\n' }));
    const recording = new Blob([new Uint8Array([1, 2, 3])], { type });

    await expect(transcribeAudio(settings, recording, signal)).resolves.toBe('wat staat er vandaag?');

    const request = lastRequest();
    expect(`${request.method} ${request.url}`).toBe('POST /stt');
    expect(request.headers['content-type']).toMatch(/^multipart\/form-data; boundary=/);
    const audio = (await multipartOf(request)).get('audio') as File;
    expect(audio.name).toBe(fileName);
    expect(new Uint8Array(await audio.arrayBuffer())).toEqual(new Uint8Array([1, 2, 3]));
  });

  it('a transcription without text is empty', async () => {
    server.respond(json(200, {}));
    await expect(transcribeAudio(settings, new Blob(['x'], { type: 'audio/webm' }), signal)).resolves.toBe('');
  });

  it('a document goes under its own name', async () => {
    server.respond(text(201, ''));
    await uploadDocument(settings, new File(['# Plan'], 'Q3 plan (v2).md', { type: 'text/markdown' }), signal);
    const request = lastRequest();
    expect(`${request.method} ${request.url}`).toBe('POST /documents');
    const file = (await multipartOf(request)).get('file') as File;
    expect([file.name, await file.text()]).toEqual(['Q3 plan (v2).md', '# Plan']);
  });

  it.each([
    ['Q3 plan (v2).md', 'Q3 plan (v2).md'],
    ['Q3 report (final)+v2.pdf', 'Q3 report (final)_v2.pdf'],
    ['offerte/klant#1.pdf', 'offerte_klant_1.pdf'],
    ['café 🚀.txt', 'caf_ __.txt'],
    ['x'.repeat(130) + '.pdf', 'x'.repeat(120)],
  ])('the Bridge files %s as %s', (fileName, stored) => {
    expect(storedDocumentName(fileName)).toBe(stored);
  });
});

describe('ids in paths', () => {
  // Inserted raw, "shop#1" would delete the source "shop" and "a/b" would address another route.
  it.each<[string, Operation, string]>([
    ['removeSource', (s) => removeSource(s, 'shop#1', signal), 'DELETE /sources/shop%231'],
    ['testSource', (s) => testSource(s, 'eu/shop', signal), 'POST /sources/eu%2Fshop/test'],
    ['runAutomationAction', (s) => runAutomationAction(s, 'daily?x=1', 'run', signal), 'POST /cron/daily%3Fx%3D1/run'],
    ['installIntegration', (s) => installIntegration(s, '@org/mail', {}, signal), 'POST /mcp/%40org%2Fmail/install'],
  ])('%s keeps the id in its own path segment', async (_, operation, request) => {
    server.respond(json(200, {}));
    await operation(settings);
    expect(`${lastRequest().method} ${lastRequest().url}`).toBe(request);
  });
});
