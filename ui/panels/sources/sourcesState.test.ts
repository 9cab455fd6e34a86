import { afterEach, describe, expect, it, vi } from 'vitest';
import { createStore } from '../../foundation/store';
import { readCatalogEntry, readSourceReply, type CatalogEntry } from '../../services/panelRecords';
import { CATALOG_RELOAD_MS, createSources, type SourcesServices } from './sourcesState';

afterEach(() => vi.useRealTimers());

function sourcesWith(overrides: Partial<SourcesServices> = {}) {
  const statusLine = createStore('');
  const services: SourcesServices = {
    fetchCatalog: vi.fn(async () => [readCatalogEntry({ name: 'stripe', installed: true })]),
    installIntegration: vi.fn(async () => undefined),
    loginIntegration: vi.fn(async () => undefined),
    removeIntegration: vi.fn(async () => undefined),
    testSource: vi.fn(async () => readSourceReply({ detail: 'ok' })),
    removeSource: vi.fn(async () => undefined),
    addSource: vi.fn(async (form) => ({ id: form.id, detail: 'connected, 12 tables' })),
    refreshState: vi.fn(async () => undefined),
    confirm: vi.fn(async () => true),
    askSecret: vi.fn(async (_title, { placeholder }) => `value of ${placeholder}`),
    later: (run, ms) => void setTimeout(run, ms),
    hasKey: () => true,
    statusLine,
    lifetime: new AbortController().signal,
    ...overrides,
  };
  return { sources: createSources(services), services, statusLine };
}

const sentry = readCatalogEntry({ name: 'sentry', needs: ['SENTRY_AUTH_TOKEN', 'SENTRY_ORG'] });

describe('the catalog', () => {
  it('says why it did not come, and clears that once a later opening brings it', async () => {
    const fetchCatalog = vi
      .fn()
      .mockRejectedValueOnce(new Error('The Bridge did not answer in time'))
      .mockResolvedValueOnce([readCatalogEntry({ name: 'stripe' })]);
    const { sources } = sourcesWith({ fetchCatalog });
    sources.loadCatalog();
    await vi.waitFor(() =>
      expect(sources.snapshot().catalogFailure).toBe('⚠ The catalog could not be loaded: The Bridge did not answer in time'),
    );
    sources.loadCatalog();
    expect(sources.snapshot().catalogFailure).toBe('');
    await vi.waitFor(() => expect(sources.snapshot().catalog.map((entry) => entry.name)).toEqual(['stripe']));
  });
});

describe('connecting a connector', () => {
  it('asks for every needed value in order, masked, and sends them as keys', async () => {
    const { sources, services, statusLine } = sourcesWith();
    await sources.connect(sentry);
    expect(vi.mocked(services.askSecret).mock.calls).toEqual([
      ['Connect sentry', { body: 'sentry needs a value for SENTRY_AUTH_TOKEN.', placeholder: 'SENTRY_AUTH_TOKEN', ok: 'Connect' }],
      ['Connect sentry', { body: 'sentry needs a value for SENTRY_ORG.', placeholder: 'SENTRY_ORG', ok: 'Connect' }],
    ]);
    expect(services.installIntegration).toHaveBeenCalledWith(
      'sentry',
      { SENTRY_AUTH_TOKEN: 'value of SENTRY_AUTH_TOKEN', SENTRY_ORG: 'value of SENTRY_ORG' },
      expect.anything(),
    );
    expect(statusLine.snapshot()).toBe('✓ sentry connected — the Core is restarting briefly');
    expect(sources.snapshot().connecting).toBeNull();
  });

  it.each([
    ['cancelled', null],
    ['left blank', '   '],
  ])('sends nothing when the second value is %s, and names that value', async (_, answer) => {
    const askSecret = vi.fn().mockResolvedValueOnce('token').mockResolvedValueOnce(answer);
    const { sources, services, statusLine } = sourcesWith({ askSecret });
    await sources.connect(sentry);
    expect(services.installIntegration).not.toHaveBeenCalled();
    expect(statusLine.snapshot()).toBe('✗ SENTRY_ORG is required for sentry');
  });

  it('marks the connector while it connects and reloads the catalog 1500 ms after success', async () => {
    vi.useFakeTimers();
    let finish!: () => void;
    const { sources, services, statusLine } = sourcesWith({
      installIntegration: () => new Promise<void>((done) => (finish = done)),
    });
    const connecting = sources.connect(readCatalogEntry({ name: 'notion', auth: 'oauth', needs: [] }));
    await vi.advanceTimersByTimeAsync(0);
    expect(sources.snapshot().connecting).toBe('notion');
    expect(statusLine.snapshot()).toBe('Connecting notion…');
    finish();
    await connecting;
    expect(statusLine.snapshot()).toBe(
      '✓ notion connected — the Core is restarting briefly · browser sign-in follows on first use (or click Sign in)',
    );
    await vi.advanceTimersByTimeAsync(CATALOG_RELOAD_MS - 1);
    expect(services.fetchCatalog).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(services.fetchCatalog).toHaveBeenCalledTimes(1);
    expect(sources.snapshot().catalog).toMatchObject([{ name: 'stripe', installed: true }]);
  });

  it.each([
    ['the opening load answers after the reload asked later', [1, 0]],
    ['the reload asked later answers first', [0, 1]],
  ])('takes only the latest catalog answer when %s', async (_, order) => {
    vi.useFakeTimers();
    const answers: Array<(catalog: CatalogEntry[]) => void> = [];
    const signals: AbortSignal[] = [];
    const { sources } = sourcesWith({
      fetchCatalog: (signal) =>
        new Promise((resolve) => {
          answers.push(resolve);
          signals.push(signal);
        }),
    });
    sources.loadCatalog();
    await sources.connect(readCatalogEntry({ name: 'stripe', needs: [] }));
    await vi.advanceTimersByTimeAsync(CATALOG_RELOAD_MS);
    expect(answers).toHaveLength(2);
    expect(signals.map((signal) => signal.aborted)).toEqual([true, false]);

    const catalogs = [[readCatalogEntry({ name: 'stripe', installed: false })], [readCatalogEntry({ name: 'stripe', installed: true })]];
    for (const i of order) {
      answers[i](catalogs[i]);
      await vi.advanceTimersByTimeAsync(0);
    }
    expect(sources.snapshot().catalog).toBe(catalogs[1]);
  });

  it('reports a refused install and clears the mark', async () => {
    const { sources, statusLine } = sourcesWith({
      installIntegration: async () => Promise.reject(new Error('STRIPE_SECRET_KEY is required for stripe')),
    });
    await sources.connect(readCatalogEntry({ name: 'stripe', needs: [] }));
    expect(statusLine.snapshot()).toBe('✗ STRIPE_SECRET_KEY is required for stripe');
    expect(sources.snapshot().connecting).toBeNull();
  });
});

describe('other actions', () => {
  it('reports a source test, and disconnects a source with a fresh state even when removal fails', async () => {
    const { sources, services, statusLine } = sourcesWith({ removeSource: async () => Promise.reject(new Error('x')) });
    await sources.testSource('tandeo-db');
    expect(statusLine.snapshot()).toBe('✓ tandeo-db: ok');
    await sources.disconnectSource('tandeo-db', 'Tandeo database');
    expect(services.confirm).toHaveBeenCalledWith("Disconnect 'Tandeo database'?", { ok: 'Disconnect', danger: true });
    expect(services.refreshState).toHaveBeenCalledTimes(1);
  });

  it('asks before disconnecting a connector and sends nothing on no', async () => {
    const { sources, services } = sourcesWith({ confirm: vi.fn(async () => false) });
    await sources.disconnect('linear');
    expect(services.confirm).toHaveBeenCalledWith('Disconnect linear?', { body: 'The Core restarts briefly.', ok: 'Disconnect', danger: true });
    expect(services.removeIntegration).not.toHaveBeenCalled();
  });
});

describe('add-source form', () => {
  it('stores the id in lower case and sends all nine fields with an empty business', async () => {
    const { sources, services } = sourcesWith();
    sources.editForm({ id: 'MyDB', name: 'My DB', admin_url: 'postgres://admin:secret@db:5432/app' });
    expect(sources.snapshot().form.id).toBe('mydb');
    await sources.submitForm();
    expect(services.addSource).toHaveBeenCalledWith(
      {
        type: 'db',
        id: 'mydb',
        name: 'My DB',
        business: '',
        admin_url: 'postgres://admin:secret@db:5432/app',
        base_url: '',
        header_name: '',
        header_value: '',
        account: '',
      },
      expect.anything(),
    );
  });

  // Everything typed, type by type, before the type chosen last: only that type's members go.
  const typedEverywhere = {
    id: 'shop',
    name: 'Shop',
    admin_url: 'postgres://admin:secret@db:5432/shop',
    base_url: 'https://shop.example',
    header_name: 'Authorization',
    header_value: 'Bearer s3cret',
    account: 'tolv',
  };
  const common = { id: 'shop', name: 'Shop', business: '' };
  const none = { admin_url: '', base_url: '', header_name: '', header_value: '', account: '' };
  it.each([
    ['db', { admin_url: 'postgres://admin:secret@db:5432/shop' }],
    ['api', { base_url: 'https://shop.example', header_name: 'Authorization', header_value: 'Bearer s3cret' }],
    ['google', { account: 'tolv' }],
  ] as const)('sends only the members of the type chosen (%s), the others as empty texts', async (type, own) => {
    const { sources, services } = sourcesWith();
    sources.editForm(typedEverywhere);
    sources.editForm({ type });
    await sources.submitForm();
    expect(vi.mocked(services.addSource).mock.calls[0][0]).toStrictEqual({ type, ...common, ...none, ...own });
  });

  it('forgets the secrets when the form closes, keeping the other fields', () => {
    const { sources } = sourcesWith();
    sources.editForm({ type: 'api', ...typedEverywhere });
    sources.forgetSecrets();
    expect(sources.snapshot().form).toStrictEqual({ ...typedEverywhere, type: 'api', business: '', admin_url: '', header_value: '' });
  });

  it('keeps the form open after a success with the message, the secrets gone and an empty id', async () => {
    const { sources, services } = sourcesWith();
    sources.editForm({ type: 'api', id: 'crm', base_url: 'https://crm.example', header_name: 'Authorization', header_value: 'Bearer s3cret' });
    await sources.submitForm();
    expect(sources.snapshot()).toMatchObject({
      formMessage: '✓ crm: connected, 12 tables',
      formBusy: false,
      form: { type: 'api', id: '', base_url: '', header_name: 'Authorization', header_value: '' },
    });
    expect(services.refreshState).toHaveBeenCalledTimes(1);
    await sources.submitForm();
    expect(services.addSource).toHaveBeenCalledTimes(1);
  });

  it('shows the Bridge’s refusal and keeps every field', async () => {
    const { sources } = sourcesWith({ addSource: async () => Promise.reject(new Error('admin_url must be a postgres:// connection URL')) });
    sources.editForm({ id: 'x', admin_url: 'mysql://nope' });
    await sources.submitForm();
    expect(sources.snapshot()).toMatchObject({
      formMessage: '✗ admin_url must be a postgres:// connection URL',
      form: { id: 'x', admin_url: 'mysql://nope' },
    });
  });
});
