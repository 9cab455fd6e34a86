import { bridgeBaseUrl, coreBaseUrl, type Settings } from '../foundation/settings.ts';
import { asRecord, textOf, type WireRecord } from './wire.ts';

export type Method = 'GET' | 'POST' | 'PUT' | 'DELETE';

export interface Call {
  method?: Method;
  /** Sent as JSON text with its content type. */
  json?: unknown;
  /** Sent as multipart; the HTTP client writes the content type with its boundary. */
  form?: FormData;
  accept?: string;
  signal: AbortSignal;
}

/** A request to the Core, through the Bridge's "/core" prefix. */
export function callCore(settings: Settings, path: string, call: Call): Promise<Response> {
  return callService(coreBaseUrl(settings), settings.apiKey, path, call);
}

export function callBridge(settings: Settings, path: string, call: Call): Promise<Response> {
  return callService(bridgeBaseUrl(settings), settings.apiKey, path, call);
}

/** One authorised request. Transport failures (no connection, abort) reject with the platform's
 * own error, which callers pass on untouched. */
function callService(baseUrl: string, apiKey: string, path: string, call: Call): Promise<Response> {
  // Sent even with an empty key: the services answer 401 rather than guess who is asking.
  const headers: Record<string, string> = { Authorization: `Bearer ${apiKey}` };
  let body: BodyInit | undefined;
  if (call.json !== undefined) {
    headers['Content-Type'] = 'application/json';
    body = JSON.stringify(call.json);
  } else if (call.form) {
    body = call.form;
  }
  if (call.accept) headers.Accept = call.accept;
  return fetch(baseUrl + path, { method: call.method ?? 'GET', headers, body, signal: call.signal });
}

/** An id or name placed in a path as one segment, so that "/", "?" or "#" inside it can never
 * address a different resource. */
export function segment(id: string): string {
  return encodeURIComponent(id);
}

/** A reply whose body nobody reads; cancelling it frees the connection at once. */
export function discard(response: Response): void {
  response.body?.cancel().catch(() => {});
}

/** Strict JSON: a body that does not parse fails with the parser's message. */
export async function readJson(response: Response): Promise<unknown> {
  return JSON.parse(await response.text());
}

/** Lenient JSON: a body that does not parse, or is not an object, reads as an empty object. */
export async function readLenientJson(response: Response): Promise<WireRecord> {
  const text = await response.text();
  try {
    return asRecord(JSON.parse(text));
  } catch {
    return {};
  }
}

/** The service's own explanation when it gave one, else our fixed text. */
export function detailOr(reply: WireRecord, fixed: string): string {
  return textOf(reply.detail) || fixed;
}
