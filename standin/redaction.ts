// The request log is a test tool that runs in every demo: it keeps no secret. The API key, the
// values of a connector's keys, a database admin address and an API header's value are replaced
// before a request is stored; an empty one stays empty, so a test still sees that none was sent.
import type { RecordedRequest } from './control.ts';

const REDACTED = '[redacted]';

/** Body members whose value is a secret, at any depth; for `keys`, each value inside it. */
const SECRET_MEMBERS = new Set(['admin_url', 'header_value']);
const SECRET_MAPS = new Set(['keys']);

function hidden(value: unknown): unknown {
  return value === '' || value === undefined || value === null ? value : REDACTED;
}

function redactedBody(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(redactedBody);
  if (typeof value !== 'object' || value === null) return value;
  const entries = Object.entries(value).map(([name, member]): [string, unknown] => {
    if (SECRET_MEMBERS.has(name)) return [name, hidden(member)];
    if (SECRET_MAPS.has(name) && typeof member === 'object' && member !== null && !Array.isArray(member)) {
      return [name, Object.fromEntries(Object.entries(member).map(([key, secret]) => [key, hidden(secret)]))];
    }
    return [name, redactedBody(member)];
  });
  return Object.fromEntries(entries);
}

export function redactedRequest(request: RecordedRequest): RecordedRequest {
  const { authorization, ...headers } = request.headers;
  return {
    ...request,
    headers: authorization === undefined ? headers : { ...headers, authorization: REDACTED },
    body: redactedBody(request.body),
  };
}
