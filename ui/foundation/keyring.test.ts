import { afterEach, describe, expect, it, vi } from 'vitest';
import { createFakeHost } from './fakeHost';
import {
  createSettingsStorage,
  hostKeyring,
  KEYRING_DEADLINE_MS,
  KEYRING_SILENT,
  KEY_NOT_REMOVED,
  KEY_NOT_STORED,
  KeyringMissing,
  NO_KEYRING,
  type Keyring,
} from './keyring';
import { notices } from './notices/noticeService';
import { DEFAULT_SETTINGS, SETTINGS_KEY, type Settings } from './settings';

type Failing = 'read' | 'write' | 'remove';

/**
 * A keyring holding at most one key that records what it was asked. Operations named in
 * `failing` fail; with `missing` every operation fails as where there is no keyring at all, and
 * with `silent` none ever answers.
 */
function fakeKeyring(held: string | null, failing: Failing[] = [], how: 'missing' | 'silent' | 'failing' = 'failing') {
  const asked: string[] = [];
  const attempt = async (what: Failing, label: string) => {
    asked.push(label);
    if (how === 'silent') await new Promise(() => {});
    await Promise.resolve();
    if (how === 'missing') throw new KeyringMissing(NO_KEYRING);
    if (failing.includes(what)) throw new Error(`keyring ${what} refused`);
  };
  const keyring: Keyring = {
    async read() {
      await attempt('read', 'read');
      return held;
    },
    async write(key) {
      await attempt('write', `write ${key}`);
      held = key;
    },
    async remove() {
      await attempt('remove', 'remove');
      held = null;
    },
  };
  return { keyring, asked, held: () => held, failing };
}

function fakeStore(stored?: object) {
  const texts = new Map<string, string>();
  if (stored) texts.set(SETTINGS_KEY, JSON.stringify(stored));
  return {
    getItem: (key: string) => texts.get(key) ?? null,
    setItem: (key: string, text: string) => void texts.set(key, text),
    text: () => texts.get(SETTINGS_KEY) ?? '',
    record: () => JSON.parse(texts.get(SETTINGS_KEY) ?? '{}') as Record<string, unknown>,
  };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('loading the settings with the key', () => {
  it.each([
    {
      name: 'a key in storage moves into the keyring',
      stored: { apiKey: 'sk-old', userName: 'Ada' },
      keyring: [null, []] as const,
      key: 'sk-old',
      asked: ['write sk-old'],
      state: { place: 'keyring' },
      storedKey: undefined,
      inKeyring: 'sk-old',
    },
    {
      name: 'a key in storage replaces an older one in the keyring',
      stored: { apiKey: 'sk-new' },
      keyring: ['sk-old', []] as const,
      key: 'sk-new',
      asked: ['write sk-new'],
      state: { place: 'keyring' },
      storedKey: undefined,
      inKeyring: 'sk-new',
    },
    {
      name: 'a key the keyring refuses stays in storage, which says why',
      stored: { apiKey: 'sk-old' },
      keyring: [null, ['write']] as const,
      key: 'sk-old',
      asked: ['write sk-old'],
      state: { place: 'storage', writeRefused: 'keyring write refused' },
      storedKey: 'sk-old',
      inKeyring: null,
    },
    {
      name: 'the key in the keyring, storage without one',
      stored: { userName: 'Ada' },
      keyring: ['sk-kept', []] as const,
      key: 'sk-kept',
      asked: ['read'],
      state: { place: 'keyring' },
      storedKey: undefined,
      inKeyring: 'sk-kept',
    },
    {
      name: 'no key anywhere',
      stored: undefined,
      keyring: [null, []] as const,
      key: '',
      asked: ['read'],
      state: { place: 'keyring' },
      storedKey: undefined,
      inKeyring: null,
    },
    {
      name: "an empty key in storage leaves the keyring's key",
      stored: { apiKey: '' },
      keyring: ['sk-old', []] as const,
      key: 'sk-old',
      asked: ['read'],
      state: { place: 'keyring' },
      storedKey: '',
      inKeyring: 'sk-old',
    },
    {
      name: 'a keyring that fails to read: the key is not yet available and stays there',
      stored: { userName: 'Ada' },
      keyring: ['sk-kept', ['read']] as const,
      key: '',
      asked: ['read'],
      state: { place: 'waiting', reason: 'keyring read refused' },
      storedKey: undefined,
      inKeyring: 'sk-kept',
    },
    {
      name: 'no keyring: the key stays in storage',
      stored: { apiKey: 'sk-old' },
      keyring: [null, []] as const,
      how: 'missing' as const,
      key: 'sk-old',
      asked: ['write sk-old'],
      state: { place: 'storage' },
      storedKey: 'sk-old',
      inKeyring: null,
    },
    {
      name: 'no keyring and no key stored',
      stored: { userName: 'Ada' },
      keyring: [null, []] as const,
      how: 'missing' as const,
      key: '',
      asked: ['read'],
      state: { place: 'storage' },
      storedKey: undefined,
      inKeyring: null,
    },
  ])('$name', async ({ stored, keyring: [held, failing], how, key, asked, state, storedKey, inKeyring }) => {
    const store = fakeStore(stored);
    const keyring = fakeKeyring(held, [...failing], how);
    const storage = createSettingsStorage(keyring.keyring, store);

    const loaded = await storage.load();
    expect(loaded).toEqual({ ...DEFAULT_SETTINGS, ...stored, apiKey: key });
    expect(keyring.asked).toEqual(asked);
    expect(storage.keyState()).toEqual(state);
    expect(store.record().apiKey).toBe(storedKey);
    expect(keyring.held()).toBe(inKeyring);
    // Every other member stays in storage as it was.
    const { apiKey: _, ...others } = { apiKey: '', ...stored };
    expect(store.record()).toMatchObject(others);
  });

  it('moves the key once: the next start reads it from the keyring', async () => {
    const store = fakeStore({ apiKey: 'sk-old' });
    const keyring = fakeKeyring(null);
    await createSettingsStorage(keyring.keyring, store).load();
    expect(store.text()).not.toContain('sk-old');

    const relaunched = createSettingsStorage(keyring.keyring, store);
    expect((await relaunched.load()).apiKey).toBe('sk-old');
    expect(keyring.asked).toEqual(['write sk-old', 'read']);
  });
});

describe('saving the settings with the key', () => {
  const record = (apiKey: string): Settings => ({ ...DEFAULT_SETTINGS, apiKey, userName: 'Ada' });

  async function loadedStorage(held: string | null, failing: Failing[] = [], how?: 'missing') {
    const store = fakeStore({ userName: 'Ada' });
    const keyring = fakeKeyring(held, failing, how);
    const storage = createSettingsStorage(keyring.keyring, store);
    await storage.load();
    keyring.asked.length = 0;
    return { store, keyring, storage };
  }

  it('writes the record without its key at once and the key to the keyring, the last save winning', async () => {
    const { store, keyring, storage } = await loadedStorage(null);
    storage.save({ ...record('sk-1'), userName: 'Bo' });
    expect(store.record()).toEqual({ ...record('sk-1'), userName: 'Bo', apiKey: undefined });
    storage.save(record('sk-2'));
    storage.save(record(''));
    storage.save(record('sk-3'));
    await flush();
    expect(keyring.asked).toEqual(['write sk-1', 'write sk-2', 'remove', 'write sk-3']);
    expect(keyring.held()).toBe('sk-3');
    expect(store.text()).not.toContain('sk-');
    expect(storage.keyState().place).toBe('keyring');
  });

  it('keeps the key of the last save in storage once the keyring refuses it, and says why', async () => {
    notices.dismiss();
    const { store, keyring, storage } = await loadedStorage('sk-0');
    keyring.failing.push('write');
    const places: string[] = [];
    storage.subscribe(() => places.push(storage.keyState().place));
    storage.save(record('sk-1'));
    storage.save(record('sk-2'));
    await flush();
    expect(store.record().apiKey).toBe('sk-2');
    expect(places).toEqual(['storage']);
    expect(storage.keyState()).toEqual({ place: 'storage', writeRefused: 'keyring write refused' });
    expect(notices.current()?.text).toBe(`${KEY_NOT_STORED}: keyring write refused`);
    storage.save(record('sk-3'));
    expect(store.record().apiKey).toBe('sk-3');
    expect(keyring.asked).toEqual(['write sk-1', 'write sk-2']);
  });

  it.each([
    {
      name: 'removes the emptied key from the keyring',
      failing: [] as Failing[],
      state: { place: 'keyring' },
      notice: undefined,
      nextKey: '',
    },
    {
      name: 'says so where the user emptied the key when the keyring refuses to remove it, and keeps it',
      failing: ['remove'] as Failing[],
      state: { place: 'keyring', removalRefused: 'keyring remove refused' },
      notice: `${KEY_NOT_REMOVED}: keyring remove refused`,
      nextKey: 'sk-old',
    },
  ])('$name', async ({ failing, state, notice, nextKey }) => {
    notices.dismiss();
    const { store, keyring, storage } = await loadedStorage('sk-old', failing);
    storage.save(record(''));
    await flush();
    expect(keyring.asked).toEqual(['remove']);
    expect(storage.keyState()).toEqual(state);
    expect(notices.current()?.text).toBe(notice);
    // The empty key never goes to storage: a start ignores it and takes the keyring's key.
    expect(store.record()).toEqual({ ...record(''), apiKey: undefined });
    const relaunched = await createSettingsStorage(fakeKeyring(keyring.held()).keyring, store).load();
    expect(relaunched.apiKey).toBe(nextKey);
  });

  it('asks the keyring again to remove the key at the next save, and then says no more of the refusal', async () => {
    const { keyring, storage } = await loadedStorage('sk-old', ['remove']);
    storage.save(record(''));
    await flush();
    expect(storage.keyState()).toMatchObject({ removalRefused: 'keyring remove refused' });

    keyring.failing.length = 0;
    storage.save(record(''));
    await flush();
    expect(keyring.asked).toEqual(['remove', 'remove']);
    expect(keyring.held()).toBeNull();
    expect(storage.keyState()).toEqual({ place: 'keyring' });
  });

  it('stores the whole record, key included, where there is no keyring', async () => {
    const { store, keyring, storage } = await loadedStorage(null, [], 'missing');
    storage.save(record('sk-1'));
    expect(store.record()).toEqual(record('sk-1'));
    await flush();
    expect(keyring.asked).toEqual([]);
  });
});

describe('a keyring that fails or keeps silent at start', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  /** A read the test answers when it likes; until then the keyring keeps silent. */
  function lateKeyring(held: string) {
    const keyring = fakeKeyring(held);
    let answer: (key: string | null) => void = () => {};
    const reads: string[] = [];
    keyring.keyring.read = () => {
      reads.push('read');
      return new Promise((resolve) => (answer = resolve));
    };
    return { ...keyring, reads, answer: (key: string | null) => answer(key) };
  }

  async function loadWithin(storage: ReturnType<typeof createSettingsStorage>) {
    vi.useFakeTimers();
    const loading = storage.load();
    await vi.advanceTimersByTimeAsync(KEYRING_DEADLINE_MS);
    vi.useRealTimers();
    return loading;
  }

  it.each([
    { name: 'fails once', first: fakeKeyring('sk-kept', ['read']), reason: 'keyring read refused' },
    { name: 'never answers', first: fakeKeyring('sk-kept', [], 'silent'), reason: KEYRING_SILENT },
  ])('that $name keeps the key through a save and a restart', async ({ first, reason }) => {
    const store = fakeStore({ userName: 'Ada', wakeWord: false });
    const storage = createSettingsStorage(first.keyring, store);
    const loaded = await loadWithin(storage);
    expect(loaded.apiKey).toBe('');
    expect(storage.keyState()).toEqual({ place: 'waiting', reason });

    // A switch saved in this session carries the empty key field the screen started with.
    storage.save({ ...loaded, wakeWord: true });
    await flush();
    expect(first.asked).toEqual(['read']);
    expect(store.record()).toEqual({ ...DEFAULT_SETTINGS, userName: 'Ada', wakeWord: true, apiKey: undefined });

    const working = fakeKeyring(first.held());
    const relaunched = await createSettingsStorage(working.keyring, store).load();
    expect(relaunched).toEqual({ ...DEFAULT_SETTINGS, userName: 'Ada', wakeWord: true, apiKey: 'sk-kept' });
    expect(working.asked).toEqual(['read']);
  });

  it('takes a late answer, unless the user saved a key of their own first', async () => {
    const late = lateKeyring('sk-kept');
    const storage = createSettingsStorage(late.keyring, fakeStore({ userName: 'Ada' }));
    const arrived: string[] = [];
    storage.onLateKey((key) => arrived.push(key));
    expect((await loadWithin(storage)).apiKey).toBe('');

    late.answer('sk-kept');
    await flush();
    expect(arrived).toEqual(['sk-kept']);
    expect(storage.keyState()).toEqual({ place: 'keyring' });

    const overtaken = lateKeyring('sk-old');
    const second = createSettingsStorage(overtaken.keyring, fakeStore());
    second.onLateKey((key) => arrived.push(key));
    const loaded = await loadWithin(second);
    second.save({ ...loaded, apiKey: 'sk-typed' });
    await flush();
    overtaken.answer('sk-old');
    await flush();
    expect(arrived).toEqual(['sk-kept']);
    expect(overtaken.held()).toBe('sk-typed');
    expect(second.keyState()).toEqual({ place: 'keyring' });
  });

  it('hands a key that came before anyone listened to the first listener, so its save keeps it', async () => {
    const late = lateKeyring('sk-kept');
    const storage = createSettingsStorage(late.keyring, fakeStore({ userName: 'Ada' }));
    const loaded = await loadWithin(storage);
    // The key comes while setup still holds the main screen back.
    late.answer('sk-kept');
    await flush();

    const arrived: string[] = [];
    storage.onLateKey((key) => arrived.push(key));
    expect(arrived).toEqual(['sk-kept']);
    storage.save({ ...loaded, apiKey: arrived[0] ?? '', wakeWord: true });
    await flush();
    expect(late.asked).toEqual([]);
    expect(late.held()).toBe('sk-kept');
  });

  it('asks again when told to, and hands over the key it gets', async () => {
    const keyring = fakeKeyring('sk-kept', ['read']);
    const storage = createSettingsStorage(keyring.keyring, fakeStore());
    const arrived: string[] = [];
    storage.onLateKey((key) => arrived.push(key));
    await storage.load();
    expect(storage.keyState().place).toBe('waiting');

    keyring.failing.length = 0;
    await storage.retry();
    expect(arrived).toEqual(['sk-kept']);
    expect(storage.keyState()).toEqual({ place: 'keyring' });
    expect(keyring.asked).toEqual(['read', 'read']);
  });
});

describe('the host keyring', () => {
  afterEach(() => {
    delete window.kestoHost;
  });

  it('fails without a host, so the key stays in storage', async () => {
    await expect(hostKeyring.read()).rejects.toBeInstanceOf(KeyringMissing);
    await expect(hostKeyring.write('sk-1')).rejects.toBeInstanceOf(KeyringMissing);
  });

  it.each([
    [NO_KEYRING, true],
    ['The system keyring is locked', false],
    ['Unlocking the system keyring was declined', false],
    ['System keyring unavailable: the service left the bus', false],
  ])('tells a platform without a keyring from one that failed: %s', async (text, missing) => {
    window.kestoHost = createFakeHost({ secret_get: () => Promise.reject(text) });
    const failure = await hostKeyring.read().catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(Error);
    expect((failure as Error).message).toBe(text);
    expect(failure instanceof KeyringMissing).toBe(missing);
  });

  it('passes only the key, and takes only a text or nothing as the key', async () => {
    let answer: unknown = 'sk-1';
    const host = createFakeHost({
      secret_get: async () => answer,
      secret_set: async () => null,
      secret_delete: async () => null,
    });
    window.kestoHost = host;
    expect(await hostKeyring.read()).toBe('sk-1');
    answer = null;
    expect(await hostKeyring.read()).toBeNull();
    answer = { key: 'sk-1' };
    await expect(hostKeyring.read()).rejects.toThrow();
    await hostKeyring.write('sk-2');
    await hostKeyring.remove();
    expect(host.calls.slice(3)).toEqual([
      ['secret_set', { key: 'sk-2' }],
      ['secret_delete', {}],
    ]);
  });
});
