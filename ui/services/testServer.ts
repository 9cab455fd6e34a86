// A real HTTP server on the loopback interface for the client tests: it records every request
// and answers with whatever the running test set.
import { createServer, type IncomingHttpHeaders, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';

export interface RecordedRequest {
  method: string;
  url: string;
  headers: IncomingHttpHeaders;
  body: Buffer;
}

export type Responder = (request: RecordedRequest, response: ServerResponse) => void | Promise<void>;

export interface TestServer {
  url: string;
  requests: RecordedRequest[];
  respond(responder: Responder): void;
  /** Resolves when the client has gone away from the request now being answered. */
  clientGone(): Promise<void>;
  close(): Promise<void>;
}

export async function startTestServer(): Promise<TestServer> {
  const requests: RecordedRequest[] = [];
  let responder: Responder = (_, response) => {
    response.writeHead(404).end();
  };
  let gone: Promise<void> = Promise.resolve();
  const server = createServer(async (req, res) => {
    const chunks: Buffer[] = [];
    for await (const chunk of req) chunks.push(chunk as Buffer);
    const recorded = { method: req.method ?? '', url: req.url ?? '', headers: req.headers, body: Buffer.concat(chunks) };
    requests.push(recorded);
    gone = new Promise((resolve) => res.on('close', () => resolve()));
    res.socket?.setNoDelay(true);
    await responder(recorded, res);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}`,
    requests,
    respond: (next) => {
      responder = next;
    },
    clientGone: () => gone,
    close: () =>
      new Promise((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}

export function json(status: number, value: unknown): Responder {
  return (_, response) => {
    response.writeHead(status, { 'Content-Type': 'application/json' }).end(JSON.stringify(value));
  };
}

export function text(status: number, body: string | Buffer, type = 'text/plain'): Responder {
  return (_, response) => {
    response.writeHead(status, { 'Content-Type': type }).end(body);
  };
}

const pause = () => new Promise((resolve) => setTimeout(resolve, 15));

/**
 * Sends the pieces as separate writes with a pause between them. The way may still merge them, so
 * tests of chunk boundaries read a stream of their own instead (runStream.test.ts).
 */
export function chunked(pieces: (string | Buffer)[], ending: 'end' | 'hold' | 'destroy' = 'end'): Responder {
  return async (_, response) => {
    response.writeHead(200, { 'Content-Type': 'text/event-stream' });
    for (const piece of pieces) {
      response.write(piece);
      await pause();
    }
    if (ending === 'end') response.end();
    if (ending === 'destroy') response.destroy();
  };
}

/** Answers by "METHOD /path"; anything else is a 404. */
export function routes(table: Record<string, Responder>): Responder {
  return (request, response) => {
    const responder = table[`${request.method} ${request.url}`];
    if (responder) return responder(request, response);
    response.writeHead(404).end();
  };
}
