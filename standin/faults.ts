// Faults the stand-in can play on the requests of the interface, so tests can see what a screen
// does when a service hangs, crawls, breaks off, fails or answers nonsense.
import { once } from 'node:events';
import type { ServerResponse } from 'node:http';
import { setTimeout as sleep } from 'node:timers/promises';
import { sendJson } from './http.ts';

export const FAULT_KINDS = ['hang', 'slow', 'drop', 'error', 'garbage'] as const;

/**
 * - hang: the request is read and never answered.
 * - slow: the answer goes out one byte at a time, `byteDelayMs` apart.
 * - drop: half of the answer's first piece goes out, then the connection is cut.
 * - error: 500 with a `detail`.
 * - garbage: 200 announced as JSON with a body that is not.
 */
export type FaultKind = (typeof FAULT_KINDS)[number];

export interface Fault {
  kind: FaultKind;
  /** For "slow"; default 5. */
  byteDelayMs?: number;
}

const GARBAGE_BODY = '<html><body>Bad gateway</body></html>';
const FAULT_DETAIL = 'stand-in fault';

/**
 * Plays the fault on one response. Answers true when the fault answered (or will never answer)
 * the request itself; false when the route should answer through the fault.
 */
export async function playFault(fault: Fault, res: ServerResponse): Promise<boolean> {
  switch (fault.kind) {
    case 'hang':
      if (!res.destroyed) await once(res, 'close');
      return true;
    case 'error':
      sendJson(res, 500, { detail: FAULT_DETAIL });
      return true;
    case 'garbage':
      res.writeHead(200, { 'Content-Type': 'application/json' });
      res.end(GARBAGE_BODY);
      return true;
    case 'slow':
      dripBytes(res, fault.byteDelayMs ?? 5);
      return false;
    case 'drop':
      cutMidBody(res);
      return false;
  }
}

type Chunk = string | Uint8Array;
type Write = (chunk: Chunk, done?: () => void) => boolean;
type End = (chunk?: Chunk | (() => void)) => ServerResponse;

const bytesOf = (chunk: Chunk) => (typeof chunk === 'string' ? Buffer.from(chunk) : Buffer.from(chunk));

/** Replaces the response's write and end for the rest of its life. */
function intercept(res: ServerResponse, write: (chunk: Chunk) => void, end: (chunk?: Chunk) => void): void {
  (res as unknown as { write: Write }).write = (chunk) => {
    write(chunk);
    return true;
  };
  (res as unknown as { end: End }).end = (chunk) => {
    end(typeof chunk === 'function' ? undefined : chunk);
    return res;
  };
}

function dripBytes(res: ServerResponse, byteDelayMs: number): void {
  const write = res.write.bind(res) as Write;
  const end = res.end.bind(res) as End;
  const queue: Buffer[] = [];
  let ending = false;
  let pumping = false;
  const pump = async () => {
    pumping = true;
    for (let chunk = queue.shift(); chunk; chunk = queue.shift()) {
      for (let at = 0; at < chunk.length; at++) {
        if (res.destroyed) return;
        write(chunk.subarray(at, at + 1));
        await sleep(byteDelayMs);
      }
    }
    pumping = false;
    if (ending) end();
  };
  const take = (chunk?: Chunk) => {
    if (chunk !== undefined) queue.push(bytesOf(chunk));
    if (!pumping) void pump();
  };
  intercept(res, take, (chunk) => {
    ending = true;
    take(chunk);
  });
}

function cutMidBody(res: ServerResponse): void {
  const write = res.write.bind(res) as Write;
  let cutAlready = false;
  const cut = (chunk?: Chunk) => {
    if (cutAlready) return;
    cutAlready = true;
    const bytes = chunk === undefined ? Buffer.alloc(0) : bytesOf(chunk);
    if (bytes.length < 2) return void res.destroy();
    write(bytes.subarray(0, bytes.length >> 1), () => res.destroy());
  };
  intercept(res, cut, cut);
}
