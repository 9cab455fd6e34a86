// What every Bridge operation shares: how a reply is checked and read, and the failure it names.
import type { Settings } from '../foundation/settings.ts';
import { callBridge, detailOr, discard, readJson, readLenientJson, type Call } from './request.ts';
import { record, text, type Reader } from './wire.ts';

export type FailureText = (status: number) => string;

async function succeeded(response: Response, failure: FailureText): Promise<Response> {
  if (response.ok) return response;
  discard(response);
  throw new Error(failure(response.status));
}

/** An operation with a strict JSON reply, read into its record. */
export function ask<T>(settings: Settings, path: string, call: Call, failure: FailureText, read: Reader<T>): Promise<T> {
  return callBridge(settings, path, call, async (response) => read(await readJson(await succeeded(response, failure))));
}

/** An operation whose reply is not read. */
export function act(settings: Settings, path: string, call: Call, failure: FailureText): Promise<void> {
  return callBridge(settings, path, call, async (response) => discard(await succeeded(response, failure)));
}

/** An operation with a lenient reply, whose `detail` also explains a refusal. */
export function actExplained<T>(settings: Settings, path: string, call: Call, failure: FailureText, read: Reader<T>): Promise<T> {
  return callBridge(settings, path, call, async (response) => {
    const reply = await readLenientJson(response);
    if (!response.ok) throw new Error(detailOr(reply, failure(response.status)));
    return read(reply);
  });
}

/** A reply whose refusal may be explained by a `detail`. */
export async function explained(response: Response, failure: FailureText): Promise<Response> {
  if (response.ok) return response;
  throw new Error(detailOr(await readLenientJson(response), failure(response.status)));
}

/** A reply that must be JSON but is not used. */
export const ignored: Reader<void> = () => undefined;

/** A reply that carries its value in `text`. */
export const readTextReply = record({ text });
