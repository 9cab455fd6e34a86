import type { IncomingMessage, ServerResponse } from 'node:http';
import type { ParsedBody } from './http.ts';

export interface RouteContext {
  req: IncomingMessage;
  res: ServerResponse;
  query: URLSearchParams;
  body: ParsedBody;
  /** Path pieces captured by the route's pattern, percent-decoded. */
  params: string[];
}

/** A reply with a status other than 200, or with bytes instead of JSON. */
export class Reply {
  constructor(
    readonly status: number,
    readonly json?: unknown,
    readonly bytes?: { type: string; data: Buffer },
  ) {}
}

/** Returned by a handler that wrote the response itself. */
export const STREAMED = Symbol('streamed');

/** Answers JSON (sent with 200), a Reply, or STREAMED. */
export type Handler = (ctx: RouteContext) => unknown;

export interface Route {
  method: string;
  pattern: RegExp;
  handler: Handler;
}

export function route(method: string, path: string, handler: Handler): Route {
  const source = path.replace(/:[a-z]+/g, '([^/]+)');
  return { method, pattern: new RegExp(`^${source}$`), handler };
}

export function findRoute(routes: Route[], method: string, path: string): { route: Route; params: string[] } | 'method' | undefined {
  let pathKnown = false;
  for (const r of routes) {
    const m = r.pattern.exec(path);
    if (!m) continue;
    pathKnown = true;
    if (r.method === method) return { route: r, params: m.slice(1).map(decodeURIComponent) };
  }
  return pathKnown ? 'method' : undefined;
}
