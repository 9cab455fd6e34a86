// The sources panel's state, kept by the main screen while the application runs (filters, the
// last catalog, the add-source form), and its actions against the Bridge. Credentials typed here
// live only in the request that carries them, or in the form's fields until a successful add or
// until the form closes.
import { errorText } from '../../foundation/errorText';
import { createStore } from '../../foundation/store';
import { sourceRequest, type CatalogEntry, type SourceForm, type SourceReply } from '../../services/panelRecords';
import { reportStatus, type StatusLine } from '../statusLine';
import type { CategoryFilter, Filters, ListTab } from './sourceTiles';

export const CATALOG_RELOAD_MS = 1500;

export const emptySourceForm: SourceForm = {
  type: 'db',
  id: '',
  name: '',
  business: '',
  admin_url: '',
  base_url: '',
  header_name: '',
  header_value: '',
  account: '',
};

export interface SourcesState extends Filters {
  catalog: readonly CatalogEntry[];
  /** Why the catalog did not come; empty while it loads or once it came. */
  catalogFailure: string;
  /** The connector being connected; every other CONNECT waits for it. */
  connecting: string | null;
  form: SourceForm;
  formBusy: boolean;
  formMessage: string;
}

export interface SourcesServices {
  fetchCatalog(signal: AbortSignal): Promise<readonly CatalogEntry[]>;
  installIntegration(name: string, keys: Record<string, string>, signal: AbortSignal): Promise<void>;
  loginIntegration(name: string, signal: AbortSignal): Promise<void>;
  removeIntegration(name: string, signal: AbortSignal): Promise<void>;
  testSource(id: string, signal: AbortSignal): Promise<SourceReply>;
  removeSource(id: string, signal: AbortSignal): Promise<void>;
  addSource(form: SourceForm, signal: AbortSignal): Promise<SourceReply>;
  /** Asks the Bridge for a freshly gathered state. */
  refreshState(): Promise<void>;
  confirm(title: string, options: { body?: string; ok: string; danger: true }): Promise<boolean>;
  /** A masked prompt; null when cancelled. */
  askSecret(title: string, options: { body: string; placeholder: string; ok: string }): Promise<string | null>;
  /** Runs `run` later unless the main screen has gone. */
  later(run: () => void, ms: number): void;
  hasKey(): boolean;
  statusLine: StatusLine;
  lifetime: AbortSignal;
}

export type Sources = ReturnType<typeof createSources>;

export function createSources(services: SourcesServices) {
  const store = createStore<SourcesState>({
    search: '',
    category: 'All',
    tab: 'browse',
    catalog: [],
    catalogFailure: '',
    connecting: null,
    form: emptySourceForm,
    formBusy: false,
    formMessage: '',
  });
  const set = (patch: Partial<SourcesState>) => store.update((s) => ({ ...s, ...patch }));
  const { lifetime, statusLine } = services;
  const report = (text: string) => reportStatus(statusLine, text);
  const failed = (error: unknown) => report(`✗ ${errorText(error)}`);

  // One catalog request counts at a time: a newer one aborts it, so an older answer never
  // replaces a newer one, whichever arrives first.
  let catalogRequest: AbortController | undefined;
  lifetime.addEventListener('abort', () => catalogRequest?.abort(), { once: true });
  function fetchLatestCatalog(failed: (error: unknown) => void): Promise<void> {
    catalogRequest?.abort();
    const request = new AbortController();
    catalogRequest = request;
    const { signal } = request;
    return services.fetchCatalog(signal).then(
      (catalog) => void (signal.aborted || set({ catalog, catalogFailure: '' })),
      (error) => void (signal.aborted || failed(error)),
    );
  }
  const loadCatalog = () => {
    set({ catalogFailure: '' });
    return fetchLatestCatalog((error) =>
      set({ catalog: [], catalogFailure: `⚠ The catalog could not be loaded: ${errorText(error)}` }),
    );
  };
  /** A reload after a change, when the Core has restarted; its failure keeps what is shown. */
  const reloadLater = () => services.later(() => void fetchLatestCatalog(() => undefined), CATALOG_RELOAD_MS);

  return {
    snapshot: store.snapshot,
    subscribe: store.subscribe,
    /** The tab opened. */
    loadCatalog(): void {
      if (services.hasKey()) void loadCatalog();
    },
    setSearch: (search: string) => set({ search }),
    setCategory: (category: CategoryFilter) => set({ category }),
    setTab: (tab: ListTab) => set({ tab }),

    async connect(entry: CatalogEntry): Promise<void> {
      const { name } = entry;
      const keys: Record<string, string> = {};
      for (const key of entry.needs) {
        const value = await services.askSecret(`Connect ${name}`, {
          body: `${name} needs a value for ${key}.`,
          placeholder: key,
          ok: 'Connect',
        });
        if (value === null || value.trim() === '') return report(`✗ ${key} is required for ${name}`);
        keys[key] = value;
      }
      set({ connecting: name });
      report(`Connecting ${name}…`);
      try {
        await services.installIntegration(name, keys, lifetime);
        const signIn = entry.auth === 'oauth' ? ' · browser sign-in follows on first use (or click Sign in)' : '';
        report(`✓ ${name} connected — the Core is restarting briefly${signIn}`);
        reloadLater();
      } catch (error) {
        failed(error);
      } finally {
        set({ connecting: null });
      }
    },

    async login(name: string): Promise<void> {
      try {
        await services.loginIntegration(name, lifetime);
        report(`Browser opened for ${name} sign-in`);
      } catch (error) {
        failed(error);
      }
    },

    async disconnect(name: string): Promise<void> {
      const confirmed = await services.confirm(`Disconnect ${name}?`, {
        body: 'The Core restarts briefly.',
        ok: 'Disconnect',
        danger: true,
      });
      if (!confirmed) return;
      try {
        await services.removeIntegration(name, lifetime);
        report(`✓ ${name} disconnected — the Core restarts briefly`);
        reloadLater();
      } catch (error) {
        failed(error);
      }
    },

    async testSource(id: string): Promise<void> {
      try {
        const reply = await services.testSource(id, lifetime);
        report(`✓ ${id}: ${reply.detail}`);
      } catch (error) {
        failed(error);
      }
    },

    async disconnectSource(id: string, name: string): Promise<void> {
      if (!(await services.confirm(`Disconnect '${name}'?`, { ok: 'Disconnect', danger: true }))) return;
      await services.removeSource(id, lifetime).catch(() => undefined);
      await services.refreshState();
    },

    /** The Id field is stored in lower case. */
    editForm(patch: Partial<SourceForm>): void {
      const next = patch.id === undefined ? patch : { ...patch, id: patch.id.toLowerCase() };
      store.update((s) => ({ ...s, form: { ...s.form, ...next } }));
    },

    /** The form closed: the secrets typed in it go; the other fields keep their values. */
    forgetSecrets(): void {
      store.update((s) => ({ ...s, form: { ...s.form, admin_url: '', header_value: '' } }));
    },

    async submitForm(): Promise<void> {
      const { form, formBusy } = store.snapshot();
      if (formBusy || form.id === '') return;
      set({ formBusy: true, formMessage: '' });
      try {
        const reply = await services.addSource(sourceRequest(form), lifetime);
        store.update((s) => ({
          ...s,
          formMessage: `✓ ${reply.id}: ${reply.detail}`,
          form: { ...s.form, id: '', name: '', admin_url: '', base_url: '', header_value: '' },
        }));
        await services.refreshState();
      } catch (error) {
        set({ formMessage: `✗ ${errorText(error)}` });
      } finally {
        set({ formBusy: false });
      }
    },
  };
}
