import type { IncomingMessage, ServerResponse } from 'node:http';

export const MAX_BODY_BYTES = 25 * 1024 * 1024;

export class HttpError extends Error {
  constructor(
    readonly status: number,
    readonly detail: string,
  ) {
    super(detail);
  }
}

export interface UploadedFile {
  name: string;
  type: string;
  data: Buffer;
}

/** A request body as the handlers see it: parsed JSON, form fields and files, or raw text. */
export interface ParsedBody {
  json?: unknown;
  fields: Record<string, string>;
  files: Record<string, UploadedFile>;
  text: string;
}

export async function readRawBody(req: IncomingMessage): Promise<Buffer> {
  const chunks: Buffer[] = [];
  let size = 0;
  for await (const chunk of req as AsyncIterable<Buffer>) {
    size += chunk.length;
    if (size > MAX_BODY_BYTES) throw new HttpError(413, 'request body too large');
    chunks.push(chunk);
  }
  return Buffer.concat(chunks);
}

export async function parseBody(req: IncomingMessage, raw: Buffer): Promise<ParsedBody> {
  const type = String(req.headers['content-type'] ?? '');
  const body: ParsedBody = { fields: {}, files: {}, text: '' };
  if (raw.length === 0) return body;
  if (type.startsWith('multipart/form-data')) {
    const form = await new Request('http://standin.local/', {
      method: 'POST',
      headers: { 'content-type': type },
      body: new Uint8Array(raw),
    })
      .formData()
      .catch(() => {
        throw new HttpError(400, 'malformed multipart body');
      });
    for (const [field, value] of form.entries()) {
      if (typeof value === 'string') body.fields[field] = value;
      else body.files[field] = { name: value.name, type: value.type, data: Buffer.from(await value.arrayBuffer()) };
    }
    return body;
  }
  body.text = raw.toString('utf8');
  if (type.includes('json') || /^\s*[[{"]/.test(body.text)) {
    try {
      body.json = JSON.parse(body.text);
    } catch {
      if (type.includes('json')) throw new HttpError(400, 'body is not valid JSON');
    }
  }
  return body;
}

export function sendJson(res: ServerResponse, status: number, value: unknown): void {
  const text = JSON.stringify(value);
  res.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8' });
  res.end(text);
}

export function sendBytes(res: ServerResponse, status: number, type: string, data: Buffer): void {
  res.writeHead(status, { 'Content-Type': type, 'Content-Length': String(data.length) });
  res.end(data);
}

/** The JSON body as an object, or a 400 naming what was expected. */
export function jsonObject(body: ParsedBody): Record<string, unknown> {
  const value = body.json;
  if (typeof value !== 'object' || value === null || Array.isArray(value)) {
    throw new HttpError(400, 'expected a JSON object body');
  }
  return value as Record<string, unknown>;
}

export function textField(obj: Record<string, unknown>, name: string): string {
  const value = obj[name];
  return typeof value === 'string' ? value : '';
}
