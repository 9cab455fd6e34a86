import { HttpError } from './http.ts';
import { Reply, route, type Route } from './router.ts';
import type { BridgeData, StoredDocument } from './sampleData.ts';

type Store = { data: BridgeData };

const TEXT_KINDS = new Set(['txt', 'md', 'markdown', 'csv', 'tsv', 'json', 'log', 'yaml', 'yml', 'xml', 'html']);
const PREVIEW_CHARS = 20_000;

/** The name an upload is stored under: unsafe characters become "_", at most 120 characters. */
export function storedName(name: string): string {
  return name.replace(/[^A-Za-z0-9_. ()-]/g, '_').slice(0, 120);
}

function kindOf(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot > 0 && dot < name.length - 1 ? name.slice(dot + 1).toLowerCase() : 'file';
}

function find(store: Store, name: string): StoredDocument {
  const doc = store.data.documents.find((d) => d.name === name);
  if (!doc) throw new HttpError(404, `no document named ${name}`);
  return doc;
}

export function documentRoutes(store: Store): Route[] {
  return [
    route('GET', '/documents', () => ({
      documents: store.data.documents.map(({ name, kind, size }) => ({ name, kind, size })),
    })),
    route('POST', '/documents', ({ body }) => {
      const file = body.files.file;
      if (!file) throw new HttpError(400, 'a file part is required');
      const name = storedName(file.name);
      if (!name.replace(/[_.]/g, '')) throw new HttpError(400, 'the file needs a name');
      const doc = { name, kind: kindOf(name), size: file.data.length, content: file.data };
      store.data.documents = [doc, ...store.data.documents.filter((d) => d.name !== name)];
      return { ok: true, name };
    }),
    route('GET', '/documents/:name/text', ({ params: [name] }) => {
      const doc = find(store, name);
      if (!TEXT_KINDS.has(doc.kind)) return new Reply(415, { detail: 'no text preview for this file type' });
      return { text: doc.content.toString('utf8').slice(0, PREVIEW_CHARS) };
    }),
    route('DELETE', '/documents/:name', ({ params: [name] }) => {
      const doc = find(store, name);
      store.data.documents = store.data.documents.filter((d) => d !== doc);
      return { ok: true };
    }),
  ];
}
