import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import type { Duplex } from 'node:stream';
import { setTimeout as sleep } from 'node:timers/promises';
import { bearerMatches } from './auth.ts';
import { bridgeRoutes } from './bridgeRoutes.ts';
import { ScenarioState, StandinControl, type RecordedRequest } from './control.ts';
import { controlRoutes } from './controlRoutes.ts';
import { CoreRuns } from './coreRuns.ts';
import { playFault } from './faults.ts';
import { allowAppOrigin } from './cors.ts';
import { keptAudio } from './keptAudio.ts';
import { HttpError, parseBody, readRawBody, sendBytes, sendJson, type ParsedBody } from './http.ts';
import { redactedRequest } from './redaction.ts';
import { findRoute, Reply, STREAMED, type Route } from './router.ts';
import { createSampleData } from './sampleData.ts';
import { WakeHub } from './wake.ts';

export type { ApprovalAnswer, RecordedRequest, RequestMatch, StartedRun, StandinControl } from './control.ts';
export type { RunEnd, RunScript, RunStep, ScenarioName } from './runScript.ts';
export type { BridgeData } from './sampleData.ts';
export type { WakeStats } from './wake.ts';
export type { Fault, FaultKind } from './faults.ts';
export { WAKE_KEY_TIMEOUT_CODE, WAKE_UNAUTHORIZED_CODE } from './wake.ts';

export interface StandinOptions {
  /** 0 picks a free port; default KESTO_STANDIN_PORT or 8643. */
  port?: number;
  /** Default KESTO_STANDIN_KEY or "demo". */
  key?: string;
  /** Pause between streamed deltas; default KESTO_STANDIN_DELTA_MS or 35. */
  deltaDelayMs?: number;
  /** How long a new wake socket may take to send its key before it is closed; default 5000. */
  wakeKeyWaitMs?: number;
  /** Where the audio it is sent is kept (each /stt upload, the wake stream's PCM); default KESTO_STANDIN_AUDIO_DIR, or nowhere. */
  audioDir?: string;
}

export interface Standin {
  /** Bridge base address, "http://127.0.0.1:PORT"; the Core is under url + "/core". */
  url: string;
  port: number;
  key: string;
  control: StandinControl;
  /** Stops listening and drops every open connection and socket at once. */
  close(): Promise<void>;
}

export const DEFAULT_PORT = 8643;
export const DEFAULT_KEY = 'demo';
const DEFAULT_DELTA_DELAY_MS = 35;
const CONTROL_PREFIX = '/_control/';

function envNumber(name: string, fallback: number): number {
  const value = process.env[name];
  return value !== undefined && value !== '' && Number.isFinite(Number(value)) ? Number(value) : fallback;
}

function recordedBody(body: ParsedBody): unknown {
  const files = Object.entries(body.files);
  if (files.length > 0 || Object.keys(body.fields).length > 0) {
    return {
      fields: body.fields,
      files: files.map(([field, f]) => ({ field, name: f.name, type: f.type, size: f.data.length })),
    };
  }
  return body.json ?? (body.text || undefined);
}

function recordOf(req: IncomingMessage, url: URL, body: unknown): RecordedRequest {
  const headers: Record<string, string> = {};
  for (const [name, value] of Object.entries(req.headers)) {
    if (value !== undefined) headers[name] = Array.isArray(value) ? value.join(', ') : value;
  }
  return redactedRequest({
    method: req.method ?? 'GET',
    path: url.pathname,
    query: Object.fromEntries(url.searchParams),
    headers,
    body,
    at: Date.now(),
  });
}

function sendResult(res: ServerResponse, result: unknown): void {
  if (result === STREAMED) return;
  if (result instanceof Reply) {
    if (result.bytes) sendBytes(res, result.status, result.bytes.type, result.bytes.data);
    else if (result.json === undefined) {
      res.writeHead(result.status);
      res.end();
    } else sendJson(res, result.status, result.json);
    return;
  }
  sendJson(res, 200, result ?? { ok: true });
}

/** Preflights carry no key; only the app's own pages are told they may go on. */
function answerPreflight(res: ServerResponse, fromApp: boolean): void {
  res.writeHead(fromApp ? 204 : 403);
  res.end();
}

export async function startStandin(options: StandinOptions = {}): Promise<Standin> {
  const port = options.port ?? envNumber('KESTO_STANDIN_PORT', DEFAULT_PORT);
  const key = options.key ?? (process.env.KESTO_STANDIN_KEY || DEFAULT_KEY);
  const scenario = new ScenarioState(options.deltaDelayMs ?? envNumber('KESTO_STANDIN_DELTA_MS', DEFAULT_DELTA_DELAY_MS));
  const store = { data: createSampleData() };
  const audio = keptAudio(options.audioDir ?? process.env.KESTO_STANDIN_AUDIO_DIR);
  const wake = new WakeHub(key, options.wakeKeyWaitMs, audio);
  const core = new CoreRuns(scenario, store);
  const control = new StandinControl(scenario, wake, store, { restart: (downMs) => restart(downMs) });
  const serviceRoutes: Route[] = [...core.routes(), ...bridgeRoutes(store, scenario, audio)];
  const ownRoutes = controlRoutes(control);

  async function handle(req: IncomingMessage, res: ServerResponse): Promise<void> {
    const method = req.method ?? 'GET';
    const fromApp = allowAppOrigin(req, res);
    if (method === 'OPTIONS') return answerPreflight(res, fromApp);
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    const isControl = url.pathname.startsWith(CONTROL_PREFIX);
    if (!bearerMatches(req.headers.authorization, key)) {
      if (!isControl) scenario.record(recordOf(req, url, undefined));
      // The body of a caller without the key is never read: the connection closes after the answer.
      res.setHeader('Connection', 'close');
      return sendJson(res, 401, { detail: 'missing or wrong API key' });
    }
    const body = await parseBody(req, await readRawBody(req));
    if (!isControl) scenario.record(recordOf(req, url, recordedBody(body)));
    if (!isControl && scenario.fault && (await playFault(scenario.fault, res))) return;
    if (!isControl) {
      const override = scenario.takeOverride(method, url.pathname);
      if (override?.delayMs) await sleep(override.delayMs);
      if (override?.status) return sendJson(res, override.status, { detail: override.detail });
    }
    const found = findRoute(isControl ? ownRoutes : serviceRoutes, method, url.pathname);
    if (found === undefined) throw new HttpError(404, `no such path: ${url.pathname}`);
    if (found === 'method') throw new HttpError(405, `${method} is not allowed on ${url.pathname}`);
    const result = await found.route.handler({ req, res, query: url.searchParams, body, params: found.params });
    sendResult(res, result);
  }

  const server = createServer((req, res) => {
    handle(req, res).catch((error: unknown) => {
      if (res.headersSent) return void res.destroy();
      if (error instanceof HttpError) sendJson(res, error.status, { detail: error.detail });
      else if (error instanceof URIError) sendJson(res, 400, { detail: 'malformed percent-encoding in the path' });
      else sendJson(res, 500, { detail: error instanceof Error ? error.message : String(error) });
    });
  });

  server.on('upgrade', (req: IncomingMessage, socket: Duplex, head: Buffer) => {
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    scenario.record(recordOf(req, url, undefined));
    if (url.pathname !== '/wake/ws') return void socket.destroy();
    wake.accept(req, socket, head);
  });

  const listen = (on: number) =>
    new Promise<void>((resolve, reject) => {
      server.once('error', reject);
      server.listen(on, '127.0.0.1', () => {
        server.off('error', reject);
        resolve();
      });
    });
  const dropEverything = () => {
    core.closeAll();
    wake.dropAll();
    const closed = new Promise<void>((resolve) => server.close(() => resolve()));
    server.closeAllConnections();
    return closed;
  };
  async function restart(downMs: number): Promise<void> {
    await dropEverything();
    await sleep(downMs);
    await listen(actualPort);
  }

  await listen(port);
  const actualPort = (server.address() as AddressInfo).port;

  return {
    url: `http://127.0.0.1:${actualPort}`,
    port: actualPort,
    key,
    control,
    close: async () => {
      await dropEverything();
      wake.close();
    },
  };
}
