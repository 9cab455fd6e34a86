// @vitest-environment node
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { DEFAULT_SETTINGS, type Settings } from '../foundation/settings.ts';
import { fetchState } from './bridge.ts';
import { uploadDocument } from './bridgePanels.ts';
import { checkCore, type RunHandlers } from './core.ts';
import { streamRun } from './coreRun.ts';
import type { Deadlines } from './deadline.ts';
import { routes, startTestServer, type Responder, type TestServer } from './testServer.ts';

let server: TestServer;
let settings: Settings;

const shortened: Deadlines = { requestMs: 300, uploadBytesPerSecond: 100_000, streamIdleMs: 300 };

beforeAll(async () => {
  server = await startTestServer();
  settings = { ...DEFAULT_SETTINGS, bridgeUrl: server.url, apiKey: 'k' };
  Object.assign(globalThis, { kestoDeadlines: shortened });
});
afterAll(async () => {
  Reflect.deleteProperty(globalThis, 'kestoDeadlines');
  await server.close();
});
beforeEach(() => {
  server.requests.length = 0;
});

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Answers nothing at all: the connection stays open until the client leaves. */
const silent: Responder = () => server.clientGone();

/** Sends the head and the first bytes of a body, then nothing more. */
const stalled: Responder = (_, response) => {
  response.writeHead(200, { 'Content-Type': 'application/json' }).write('{"dashboard":');
  return server.clientGone();
};

/** Events every `everyMs`, `count` of them, then a completion. */
function trickle(everyMs: number, count: number): Responder {
  return async (_, response) => {
    response.writeHead(200, { 'Content-Type': 'text/event-stream' });
    for (let i = 0; i < count; i++) {
      response.write(`data: ${JSON.stringify({ event: 'message.delta', delta: 'a' })}\n\n`);
      await pause(everyMs);
    }
    response.end(`data: ${JSON.stringify({ event: 'run.completed' })}\n\n`);
  };
}

const runStart: Responder = (_, response) => {
  response.writeHead(200, { 'Content-Type': 'application/json' }).end('{"run_id":"r1"}');
};

function handlers(signal = new AbortController().signal): RunHandlers {
  return { onToken: () => {}, onApproval: () => {}, signal };
}

const readState = () => fetchState(settings, false, AbortSignal.timeout(5000));
const startRun = () => streamRun(settings, [{ role: 'user', content: 'hi' }], handlers());

/** How an operation ended and after how long. */
async function outcome(operation: () => Promise<unknown>): Promise<{ text: string; ms: number }> {
  const started = performance.now();
  const text = await operation().then(
    (value) => `answered ${JSON.stringify(value)}`,
    (error: unknown) => (error instanceof Error ? error.message : String(error)),
  );
  return { text, ms: performance.now() - started };
}

describe('a service that stops answering', () => {
  it.each<[string, Record<string, Responder>, () => Promise<unknown>, string]>([
    ['the Bridge never answers', { 'GET /state': silent }, readState, 'The Bridge did not answer in time'],
    ['the Bridge stops mid-body', { 'GET /state': stalled }, readState, 'The Bridge did not answer in time'],
    ['the Core never answers the start of a run', { 'POST /core/v1/runs': silent }, startRun, 'The Core did not answer in time'],
    [
      'a run stream goes quiet',
      { 'POST /core/v1/runs': runStart, 'GET /core/v1/runs/r1/events': trickle(10_000, 2) },
      startRun,
      'The Core did not answer in time',
    ],
  ])('%s: the request fails by its deadline with the service named', async (_, table, operation, expected) => {
    server.respond(routes(table));
    const { text, ms } = await outcome(operation);
    expect(text).toBe(expected);
    expect(ms).toBeLessThan(shortened.requestMs + 700);
  });

  it('reports a Core that never answers the check as not connected, with the reason', async () => {
    server.respond(routes({ 'GET /core/v1/models': silent }));
    await expect(checkCore(settings, AbortSignal.timeout(5000))).resolves.toEqual({
      ok: false,
      detail: 'The Core did not answer in time',
    });
  });

  it('lets a run stream that keeps sending go on past the idle deadline', async () => {
    server.respond(routes({ 'POST /core/v1/runs': runStart, 'GET /core/v1/runs/r1/events': trickle(100, 8) }));
    const { text, ms } = await outcome(startRun);
    expect(text).toBe('answered "aaaaaaaa"');
    expect(ms).toBeGreaterThan(shortened.streamIdleMs * 2);
  });

  it('lets a run that waits for an approval wait for the user past the idle deadline', async () => {
    const waitsForApproval: Responder = async (_, response) => {
      response.writeHead(200, { 'Content-Type': 'text/event-stream' });
      response.write(`data: ${JSON.stringify({ event: 'approval.request', description: 'Send it?' })}\n\n`);
      await pause(shortened.streamIdleMs * 3);
      response.end(`data: ${JSON.stringify({ event: 'run.completed', output: 'sent' })}\n\n`);
    };
    server.respond(routes({ 'POST /core/v1/runs': runStart, 'GET /core/v1/runs/r1/events': waitsForApproval }));
    expect((await outcome(startRun)).text).toBe('answered "sent"');
  });

  it("passes the caller's own abort on as an abort, not as a service that did not answer", async () => {
    server.respond(routes({ 'GET /state': silent }));
    const caller = new AbortController();
    setTimeout(() => caller.abort(), 50);
    const failure = await fetchState(settings, false, caller.signal).catch((error: unknown) => error);
    expect(failure).toMatchObject({ name: 'AbortError' });
  });

  it.each([
    ['a small file fails by the plain deadline', 1_000, 'The Bridge did not answer in time'],
    ['a large file gets a second per 100 kB more', 100_000, 'answered undefined'],
  ])('an upload: %s', async (_, bytes, expected) => {
    const slowAnswer: Responder = async (_, response) => {
      await pause(shortened.requestMs + 400);
      response.writeHead(200).end('{}');
    };
    server.respond(routes({ 'POST /documents': slowAnswer }));
    const file = new File([new Uint8Array(bytes)], 'notes.txt');
    expect((await outcome(() => uploadDocument(settings, file, AbortSignal.timeout(5000)))).text).toBe(expected);
  });
});
