import { bridgeBaseUrl, coreBaseUrl, type Settings } from '../foundation/settings.ts';
import { deadlines, requestDeadlineMs, withDeadline, type Idle, type Service } from './deadline.ts';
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

/** A request to the Core, through the Bridge's "/core" prefix; see `callService`. */
export function callCore<T>(settings: Settings, path: string, call: Call, read: Read<T>): Promise<T> {
  return callService('Core', coreBaseUrl(settings), settings.apiKey, path, call, read);
}

export function callBridge<T>(settings: Settings, path: string, call: Call, read: Read<T>): Promise<T> {
  return callService('Bridge', bridgeBaseUrl(settings), settings.apiKey, path, call, read);
}

/** What a caller makes of the reply; a stream keeps its idle deadline through `idle`. */
export type Read<T> = (response: Response, idle: Idle) => Promise<T>;

/**
 * One authorised request, its reply read by `read` within the request's deadline (an event stream
 * has an idle deadline instead). Transport failures reject with the platform's own error, which
 * callers pass on untouched, except a deadline that ran out: that says which service did not answer.
 */
function callService<T>(
  service: Service,
  baseUrl: string,
  apiKey: string,
  path: string,
  call: Call,
  read: Read<T>,
): Promise<T> {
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
  const ms = call.accept === EVENT_STREAM ? deadlines().streamIdleMs : requestDeadlineMs(uploadBytes(call.form));
  return withDeadline(service, ms, call.signal, async (signal, idle) => {
    const response = await fetch(baseUrl + path, { method: call.method ?? 'GET', headers, body, signal });
    return read(response, idle);
  });
}

export const EVENT_STREAM = 'text/event-stream';

function uploadBytes(form: FormData | undefined): number {
  let bytes = 0;
  form?.forEach((value) => {
    if (typeof value !== 'string') bytes += value.size;
  });
  return bytes;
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
