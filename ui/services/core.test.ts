// @vitest-environment node
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { checkCore, sendApproval, type ChatMessage, type PendingApproval, type RunHandlers } from './core.ts';
import { conversationRun, missionRun, stopRun, streamRun, type RunMode } from './coreRun.ts';
import { DEFAULT_SETTINGS, type Settings } from '../foundation/settings.ts';
import { chunked, json, routes, startTestServer, text, type Responder, type TestServer } from './testServer.ts';

let server: TestServer;
let settings: Settings;
const signal = new AbortController().signal;

beforeAll(async () => {
  server = await startTestServer();
  settings = { ...DEFAULT_SETTINGS, bridgeUrl: server.url, apiKey: 'k-123' };
});
afterAll(() => server.close());
beforeEach(() => {
  server.requests.length = 0;
});

const data = (event: Record<string, unknown>) => `data: ${JSON.stringify(event)}\n`;
const delta = (piece: unknown) => data({ event: 'message.delta', delta: piece });

interface Recorded {
  tokens: string[];
  approvals: PendingApproval[];
  tools: string[];
  runIds: string[];
}

function recordingHandlers(handlerSignal = signal): RunHandlers & { seen: Recorded } {
  const seen: Recorded = { tokens: [], approvals: [], tools: [], runIds: [] };
  return {
    seen,
    onToken: (piece) => seen.tokens.push(piece),
    onApproval: (approval) => seen.approvals.push(approval),
    onTool: (tool, phase) => seen.tools.push(`${phase}:${tool}`),
    onRun: (runId) => seen.runIds.push(runId),
    signal: handlerSignal,
  };
}

function serveRun(events: Responder, start: Responder = json(200, { run_id: 'run-7' })) {
  server.respond(routes({ 'POST /core/v1/runs': start, 'GET /core/v1/runs/run-7/events': events }));
}

const ask: ChatMessage[] = [{ role: 'user', content: 'Hoe gaat het?' }];

describe('streamRun', () => {
  it('starts the run with the input and the earlier messages, then reads its events', async () => {
    serveRun(chunked([delta('Goed'), data({ event: 'run.completed' })]));
    const history: ChatMessage[] = [
      { role: 'system', content: 'never sent' },
      { role: 'user', content: 'Hi' },
      { role: 'assistant', content: 'Hallo' },
      { role: 'user', content: 'Hoe gaat het?' },
    ];

    await expect(streamRun(settings, history, recordingHandlers())).resolves.toBe('Goed');

    const [start, events] = server.requests;
    expect(start.method).toBe('POST');
    expect(start.headers['content-type']).toBe('application/json');
    expect(start.headers.authorization).toBe('Bearer k-123');
    expect(JSON.parse(start.body.toString())).toEqual({
      input: 'Hoe gaat het?',
      conversation_history: [
        { role: 'user', content: 'Hi' },
        { role: 'assistant', content: 'Hallo' },
      ],
    });
    expect(events.url).toBe('/core/v1/runs/run-7/events');
    expect(events.headers.accept).toBe('text/event-stream');
    expect(events.headers.authorization).toBe('Bearer k-123');
  });

  it('in mission form sends no history and reports the run id before asking for events', async () => {
    serveRun(chunked([data({ event: 'run.completed', output: 'plan' })]));
    const handlers = recordingHandlers();
    let requestsWhenReported = -1;
    handlers.onRun = (runId) => {
      handlers.seen.runIds.push(runId);
      requestsWhenReported = server.requests.length;
    };
    const twoMessages: ChatMessage[] = [{ role: 'user', content: 'earlier' }, ...ask];

    await expect(streamRun(settings, twoMessages, handlers, missionRun)).resolves.toBe('plan');

    expect(JSON.parse(server.requests[0].body.toString()).conversation_history).toEqual([]);
    expect(handlers.seen.runIds).toEqual(['run-7']);
    expect(requestsWhenReported).toBe(1);
  });

  it.each<[string, (string | Buffer)[], string[], string]>([
    ['CRLF endings and "data:" without a space', ['data:{"event":"message.delta","delta":"a"}\r\n\r\ndata:  {"event":"message.delta","delta":"b"}  \r\n'], ['a', 'b'], 'ab'],
    [
      'non-JSON payloads, comments and other fields are skipped without ending the run',
      ['data: [DONE]\n: keep-alive\nevent: run.completed\nid: 4\n data: {"event":"run.completed"}\n\n' + delta('still here')],
      ['still here'],
      'still here',
    ],
    ['deltas that are numbers, null or missing change nothing', [delta(42) + delta(null) + data({ event: 'message.delta' }) + delta('x')], ['x'], 'x'],
    ['unknown events and non-object payloads are ignored', [data({ event: 'run.progress', delta: 'no' }) + 'data: 7\ndata: null\n' + delta('y')], ['y'], 'y'],
    ['a stream that ends without a terminating event returns the running text', [delta('a') + delta('b')], ['a', 'b'], 'ab'],
    ['output "" wins over the deltas', [delta('a') + data({ event: 'run.completed', output: '' })], ['a'], ''],
    ['a missing output gives the joined deltas', [delta('a') + delta('b') + data({ event: 'run.completed' })], ['a', 'b'], 'ab'],
    ['an output that is not text gives the joined deltas', [delta('a') + data({ event: 'run.completed', output: 5 })], ['a'], 'a'],
    ['a different output wins', [delta('draft') + data({ event: 'run.completed', output: 'final' })], ['draft'], 'final'],
    ['lines after the completion in the same chunk are not handled', [delta('a') + data({ event: 'run.completed' }) + delta('late')], ['a'], 'a'],
  ])('%s', async (_, pieces, tokens, reply) => {
    serveRun(chunked(pieces));
    const handlers = recordingHandlers();
    await expect(streamRun(settings, ask, handlers)).resolves.toBe(reply);
    expect(handlers.seen.tokens).toEqual(tokens);
  });

  it.each<[string, RunMode, Record<string, unknown>, Omit<PendingApproval, 'runId'>]>([
    [
      'its description and choices',
      conversationRun,
      { description: 'Mail versturen?', command: 'send', choices: ['once', 'always', 'deny'] },
      { description: 'Mail versturen?', choices: ['once', 'always', 'deny'] },
    ],
    ['its command when it has no description', conversationRun, { command: 'rm -rf build' }, { description: 'rm -rf build', choices: ['once', 'deny'] }],
    ['the conversation\'s default text', conversationRun, { request_id: 'q1' }, { description: 'Goedkeuring nodig', choices: ['once', 'deny'] }],
    ['the missions\' default text', missionRun, { description: '' }, { description: 'Approval needed', choices: ['once', 'deny'] }],
    ['the texts of its choices only', conversationRun, { description: 'Ok?', choices: [null, 'always', 5] }, { description: 'Ok?', choices: ['always'] }],
    ['the default choices for a choices member that is no list', conversationRun, { description: 'Ok?', choices: { always: true } }, { description: 'Ok?', choices: ['once', 'deny'] }],
  ])('an approval request is passed on by run id with %s', async (_, mode, request, expected) => {
    serveRun(chunked([data({ event: 'approval.request', ...request }) + data({ event: 'run.completed' })]));
    const handlers = recordingHandlers();
    await streamRun(settings, ask, handlers, mode);
    expect(handlers.seen.approvals).toEqual([{ runId: 'run-7', ...expected }]);
  });

  it('reports tools as they start and complete, in stream order with the text', async () => {
    serveRun(chunked([data({ event: 'tool.started', tool: 'mail' }) + delta('a') + data({ event: 'tool.completed' })]));
    const handlers = recordingHandlers();
    const order: string[] = [];
    handlers.onToken = (piece) => order.push(piece);
    handlers.onTool = (tool, phase) => order.push(`${phase}:${tool}`);
    await streamRun(settings, ask, handlers);
    expect(order).toEqual(['started:mail', 'a', 'completed:']);

    serveRun(chunked([data({ event: 'tool.started', tool: 'mail' }) + delta('b')]));
    await expect(streamRun(settings, ask, { onToken: () => {}, onApproval: () => {}, signal })).resolves.toBe('b');
  });

  it.each<[string, RunMode, Responder, Responder | undefined, string]>([
    ['a refused start', conversationRun, json(429, { detail: 'slow down' }), undefined, 'Core antwoordde 429'],
    ['a refused mission start', missionRun, text(503, 'down'), undefined, 'Core answered 503'],
    ['a refused event stream', conversationRun, json(200, { run_id: 'run-7' }), json(401, {}), 'Core events 401'],
    ['a failed run', conversationRun, json(200, { run_id: 'run-7' }), chunked([delta('a') + data({ event: 'run.failed', error: 'tool crashed' })]), 'tool crashed'],
    ['a failed run with a structured error', conversationRun, json(200, { run_id: 'run-7' }), chunked([data({ event: 'run.failed', error: { code: 'quota' } })]), '{"code":"quota"}'],
    ['a failed run without its error', conversationRun, json(200, { run_id: 'run-7' }), chunked([data({ event: 'run.failed' })]), 'run failed'],
    ['a mission run cancelled at the Core', missionRun, json(200, { run_id: 'run-7' }), chunked([delta('a') + data({ event: 'run.cancelled' })]), 'stopped'],
  ])('%s fails the run with its text', async (_, mode, start, events, message) => {
    serveRun(events ?? json(500, {}), start);
    await expect(streamRun(settings, ask, recordingHandlers(), mode)).rejects.toThrow(new Error(message));
  });

  it('a conversation run cancelled at the Core returns what was said so far', async () => {
    serveRun(chunked([delta('half a'), data({ event: 'run.cancelled' }) + delta('ignored')]));
    await expect(streamRun(settings, ask, recordingHandlers())).resolves.toBe('half a');
  });

  it('an abort in the middle of the stream fails with the abort error and drops the connection', async () => {
    serveRun(chunked([delta('a')], 'hold'));
    const controller = new AbortController();
    const handlers = recordingHandlers(controller.signal);
    handlers.onToken = () => controller.abort();

    await expect(streamRun(settings, ask, handlers)).rejects.toMatchObject({ name: 'AbortError' });
    await server.clientGone();
    expect(server.requests).toHaveLength(2);
  });

  it('a connection cut mid-stream passes the platform failure on', async () => {
    serveRun(chunked([delta('a')], 'destroy'));
    const failure = streamRun(settings, ask, recordingHandlers());
    await expect(failure).rejects.toThrow();
    await failure.catch((error: Error) => expect(error.message).not.toBe(''));
  });

  it('stops reading and releases the stream once the run completes, even if the server holds it open', async () => {
    serveRun(chunked([delta('a') + data({ event: 'run.completed' })], 'hold'));
    await expect(streamRun(settings, ask, recordingHandlers())).resolves.toBe('a');
    await server.clientGone();
  });

  it('a Core that is not there fails with the platform message', async () => {
    const nowhere = { ...DEFAULT_SETTINGS, bridgeUrl: 'http://127.0.0.1:9' };
    await expect(streamRun(nowhere, ask, recordingHandlers())).rejects.toThrow('fetch failed');
  });
});

describe('checkCore', () => {
  it.each<[string, Responder, { ok: boolean; detail: string | RegExp }]>([
    ['lists the model ids', json(200, { data: [{ id: 'kesto-large' }, { id: 'kesto-small' }] }), { ok: true, detail: 'kesto-large, kesto-small' }],
    ['says "verbonden" for an empty list', json(200, { data: [] }), { ok: true, detail: 'verbonden' }],
    ['counts a missing list as empty', json(200, {}), { ok: true, detail: 'verbonden' }],
    ['counts an object in place of the list as empty', json(200, { data: { id: 'x' } }), { ok: true, detail: 'verbonden' }],
    ['leaves out entries without an id', json(200, { data: [null, { id: 'kesto' }, {}, 'kesto-old'] }), { ok: true, detail: 'kesto' }],
    ['reports a refused key by status', json(401, { detail: 'bad key' }), { ok: false, detail: 'HTTP 401' }],
    ['reports a server error by status', text(500, 'oops'), { ok: false, detail: 'HTTP 500' }],
    ['reports a body that is not JSON by the parser message', text(200, '<html>'), { ok: false, detail: /JSON/ }],
  ])('%s', async (_, responder, expected) => {
    server.respond(routes({ 'GET /core/v1/models': responder }));
    const status = await checkCore(settings, signal);
    expect(status.ok).toBe(expected.ok);
    expect(status.detail).toMatch(expected.detail);
  });

  it('sends the key header even when the key is empty', async () => {
    server.respond(json(200, { data: [] }));
    await checkCore({ ...settings, apiKey: '' }, signal);
    // HTTP drops the trailing space of "Bearer ", but the header is never left out.
    expect(server.requests[0].headers.authorization).toMatch(/^Bearer ?$/);
  });

  it('reports a failed connection by the platform message', async () => {
    await expect(checkCore({ ...DEFAULT_SETTINGS, bridgeUrl: 'http://127.0.0.1:9' }, signal)).resolves.toEqual({ ok: false, detail: 'fetch failed' });
  });
});

describe('approvals and stops', () => {
  it('sends the chosen answer by run id', async () => {
    server.respond(text(204, ''));
    await sendApproval(settings, 'run 7', 'always', signal);
    const [request] = server.requests;
    expect([request.method, request.url]).toEqual(['POST', '/core/v1/runs/run%207/approval']);
    expect(request.headers['content-type']).toBe('application/json');
    expect(JSON.parse(request.body.toString())).toEqual({ choice: 'always' });
  });

  it('reports a refused answer by status', async () => {
    server.respond(json(409, { detail: 'already answered' }));
    await expect(sendApproval(settings, 'run-7', 'deny', signal)).rejects.toThrow(new Error('Approval failed (409)'));
  });

  it('asks the Core to stop a run and ignores every outcome', async () => {
    server.respond(json(500, {}));
    await expect(stopRun(settings, 'run-7', signal)).resolves.toBeUndefined();
    const [request] = server.requests;
    expect([request.method, request.url, request.body.toString()]).toEqual(['POST', '/core/v1/runs/run-7/stop', '{}']);
    expect(request.headers['content-type']).toBe('application/json');
    await expect(stopRun({ ...DEFAULT_SETTINGS, bridgeUrl: 'http://127.0.0.1:9' }, 'run-7', signal)).resolves.toBeUndefined();
  });
});
