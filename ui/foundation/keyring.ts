// The API key's place: the system keyring, reached through the host, and this app's storage only
// where there is no keyring. The rest of the settings record stays in storage either way.
import { invokeHost } from './host';
import { SETTINGS_KEY, loadSettings, saveSettings, type Settings, type TextStore } from './settings';
import { createStore } from './store';

export type KeyPlace = 'keyring' | 'storage';

export const KEY_IN_STORAGE = "Key kept in this app's storage: no system keyring";

/** The keyring's one entry for the key; a failure rejects. */
export interface Keyring {
  read(): Promise<string | null>;
  write(key: string): Promise<void>;
  remove(): Promise<void>;
}

export const hostKeyring: Keyring = {
  async read() {
    const key = await invokeHost<unknown>('secret_get');
    if (key === null || typeof key === 'string') return key;
    throw new Error('The keyring answered something other than a key');
  },
  write: (key) => invokeHost<void>('secret_set', { key }),
  remove: () => invokeHost<void>('secret_delete'),
};

export interface SettingsStorage {
  /**
   * The stored record with its key. A key found in storage moves into the keyring and leaves
   * storage; when that fails it stays where it was, and so does every key while there is no keyring.
   */
  load(): Promise<Settings>;
  /** Writes the record at once and its key to the keyring after; a keyring that fails then gets the key stored as before. */
  save(record: Settings): void;
  keyPlace(): KeyPlace;
  subscribe(listener: () => void): () => void;
}

function withoutKey({ apiKey: _, ...rest }: Settings) {
  return rest;
}

/** The key as storage holds it, or none when the stored record has no key member. */
function storedKey(store: TextStore | undefined): string | undefined {
  try {
    const stored: unknown = JSON.parse((store ?? globalThis.localStorage).getItem(SETTINGS_KEY) ?? '{}');
    const key = typeof stored === 'object' && stored !== null ? (stored as { apiKey?: unknown }).apiKey : undefined;
    return typeof key === 'string' ? key : undefined;
  } catch {
    return undefined;
  }
}

export function createSettingsStorage(keyring: Keyring, store?: TextStore): SettingsStorage {
  const place = createStore<KeyPlace>('storage');
  let latest: Settings | undefined;
  // Keyring writes follow one another in the order of the saves, so the last save wins.
  let keyWork = Promise.resolve();

  const keepInStorage = () => {
    place.update(() => 'storage');
    if (latest) saveSettings(latest, store);
  };

  return {
    async load() {
      const stored = loadSettings(store);
      const keyInStorage = storedKey(store);
      try {
        if (keyInStorage === undefined) {
          const key = await keyring.read();
          place.update(() => 'keyring');
          return { ...stored, apiKey: key ?? '' };
        }
        // A key left in storage is newer than the keyring's: it was saved while there was none.
        await (keyInStorage ? keyring.write(keyInStorage) : keyring.remove());
      } catch {
        return stored;
      }
      place.update(() => 'keyring');
      saveSettings(withoutKey(stored), store);
      return stored;
    },
    save(record) {
      latest = record;
      if (place.snapshot() === 'storage') return saveSettings(record, store);
      saveSettings(withoutKey(record), store);
      const key = record.apiKey;
      keyWork = keyWork.then(() => (key ? keyring.write(key) : keyring.remove())).catch(keepInStorage);
    },
    keyPlace: place.snapshot,
    subscribe: place.subscribe,
  };
}

/** The application's settings storage, with the host's keyring. */
export const settingsStorage = createSettingsStorage(hostKeyring);
