import { HttpError, jsonObject, textField } from './http.ts';
import { Reply, route, type Route } from './router.ts';
import type { BridgeData, Connector, Source } from './sampleData.ts';

type Store = { data: BridgeData };
const SOURCE_ID = /^[a-z0-9][a-z0-9_-]{0,63}$/;

/** What a new source of each type needs, beyond id and name. */
const REQUIRED: Record<string, string[]> = {
  db: ['admin_url'],
  api: ['base_url'],
  google: ['account'],
};

function newSource(form: Record<string, unknown>): Source {
  const type = textField(form, 'type');
  const id = textField(form, 'id').trim();
  const name = textField(form, 'name').trim() || id;
  if (!REQUIRED[type]) throw new HttpError(400, 'type must be db, api or google');
  if (!SOURCE_ID.test(id)) throw new HttpError(400, 'id must be lower-case letters, digits, "-" or "_"');
  for (const field of REQUIRED[type]) {
    if (!textField(form, field).trim()) throw new HttpError(400, `${field} is required for a ${type} source`);
  }
  if (type === 'db' && !/^postgres(ql)?:\/\//.test(textField(form, 'admin_url'))) {
    throw new HttpError(400, 'admin_url must be a postgres:// connection URL');
  }
  // Secrets (admin_url, header_value) are used once and not kept, like the real Bridge.
  const detail =
    type === 'db'
      ? 'read-only role kesto_ro created · 12 tables'
      : type === 'api'
        ? `answers at ${textField(form, 'base_url')}`
        : `linked Google account ${textField(form, 'account')}`;
  return { id, name, business: textField(form, 'business'), type, status: 'ok', detail };
}

function connector(store: Store, name: string): Connector {
  const found = store.data.connectors.find((c) => c.name === name);
  if (!found) throw new HttpError(404, `unknown integration ${name}`);
  return found;
}

export function sourceRoutes(store: Store): Route[] {
  return [
    route('POST', '/sources', ({ body }) => {
      const source = newSource(jsonObject(body));
      if (store.data.sources.some((s) => s.id === source.id)) throw new HttpError(409, `a source ${source.id} exists already`);
      store.data.sources.push(source);
      return { id: source.id, detail: source.detail };
    }),
    route('POST', '/sources/:id/test', ({ params: [id] }) => {
      const source = store.data.sources.find((s) => s.id === id);
      if (!source) throw new HttpError(404, `unknown source ${id}`);
      if (source.status !== 'ok') return new Reply(502, { detail: source.detail });
      return { detail: 'ok · answered in 41 ms' };
    }),
    route('DELETE', '/sources/:id', ({ params: [id] }) => {
      const at = store.data.sources.findIndex((s) => s.id === id);
      if (at < 0) throw new HttpError(404, `unknown source ${id}`);
      store.data.sources.splice(at, 1);
      return { ok: true };
    }),
    route('GET', '/mcp', () => store.data.connectors),
    route('POST', '/mcp/:name/install', ({ params: [name], body }) => {
      const entry = connector(store, name);
      const keys = jsonObject(body).keys ?? {};
      if (typeof keys !== 'object' || keys === null) throw new HttpError(400, 'keys must be an object');
      for (const needed of entry.needs) {
        const value = (keys as Record<string, unknown>)[needed];
        if (typeof value !== 'string' || !value.trim()) throw new HttpError(400, `${needed} is required for ${name}`);
      }
      entry.installed = true;
      return { ok: true, detail: `${name} installed; the Core restarts` };
    }),
    route('DELETE', '/mcp/:name', ({ params: [name] }) => {
      const entry = connector(store, name);
      if (!entry.installed) throw new HttpError(409, `${name} is not installed`);
      entry.installed = false;
      return { ok: true };
    }),
    route('POST', '/mcp/:name/login', ({ params: [name] }) => {
      const entry = connector(store, name);
      if (entry.auth !== 'oauth') throw new HttpError(400, `${name} has no browser sign-in`);
      if (!entry.installed) throw new HttpError(409, `${name} is not installed`);
      return { ok: true, detail: 'browser opened' };
    }),
  ];
}
