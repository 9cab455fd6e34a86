// The API key's place: the system keyring, reached through the host, and this app's storage only
// where there is no keyring. The rest of the settings record stays in storage either way. A
// keyring that fails or keeps silent never costs the key: only a save that changes the key
// writes to the keyring or removes its entry.
import { invokeHost } from './host';
import { showNotice } from './notices/noticeService';
import { SETTINGS_KEY, loadSettings, saveSettings, type Settings, type TextStore } from './settings';
import { createStore } from './store';

/**
 * Where the key lives; while "waiting" the keyring holds it but has not handed it over. A keyring
 * that refused to remove the key still holds it, and `removalRefused` says why; one that refused
 * to take it leaves it in storage, and `writeRefused` says why.
 */
export type KeyState =
  | { place: 'keyring'; removalRefused?: string }
  | { place: 'storage'; writeRefused?: string }
  | { place: 'waiting'; reason: string };

export const KEY_IN_STORAGE = "Key kept in this app's storage: no system keyring";
export const KEY_NOT_STORED = "Key kept in this app's storage: the system keyring refused it";
export const KEY_NOT_YET_AVAILABLE = 'Key not yet available';
export const RETRY_KEYRING = 'Try the keyring again';
export const KEYRING_SILENT = 'The system keyring has not answered yet';
export const KEY_NOT_REMOVED = 'Key not removed from the system keyring';
/** The host's answer where the platform has no keyring at all. */
export const NO_KEYRING = 'No system keyring on this platform';
/** How long the start waits for the keyring before the main screen opens without the key. */
export const KEYRING_DEADLINE_MS = 3000;

/** A keyring that is not there at all, as opposed to one that failed this time. */
export class KeyringMissing extends Error {}

/** The keyring's one entry for the key; a failure rejects, with KeyringMissing where there is none. */
export interface Keyring {
  read(): Promise<string | null>;
  write(key: string): Promise<void>;
  remove(): Promise<void>;
}

async function hostCall<T>(name: string, args?: Record<string, unknown>): Promise<T> {
  if (!window.kestoHost) throw new KeyringMissing('Kesto host is not available');
  try {
    return await invokeHost<T>(name, args);
  } catch (error) {
    const text = error instanceof Error ? error.message : String(error);
    throw text === NO_KEYRING ? new KeyringMissing(text) : new Error(text);
  }
}

export const hostKeyring: Keyring = {
  async read() {
    const key = await hostCall<unknown>('secret_get');
    if (key === null || typeof key === 'string') return key;
    throw new Error('The keyring answered something other than a key');
  },
  write: (key) => hostCall<void>('secret_set', { key }),
  remove: () => hostCall<void>('secret_delete'),
};

export interface SettingsStorage {
  /**
   * The stored record with its key, within the keyring deadline: a key still in the keyring's
   * hands then is handed to onLateKey's listeners when it comes, or when they subscribe if it came
   * before them and no save has changed the key since. A key found in storage moves
   * into the keyring and leaves storage; when that fails it stays where it was, and so does every
   * key while there is no keyring. An empty key in storage is no order to empty the keyring.
   */
  load(): Promise<Settings>;
  /**
   * Writes the record at once and, when the save changes the key, the key to the keyring after; a
   * keyring that fails then gets the key stored as before. A key the keyring has not handed over
   * yet is not changed by a save that leaves the key field empty. A keyring that refuses to remove
   * the key keeps it, which the state and the notice line say; the next save of the empty key asks again.
   */
  save(record: Settings): void;
  /** Asks a keyring that failed or kept silent for the key again. */
  retry(): Promise<void>;
  keyState(): KeyState;
  subscribe(listener: () => void): () => void;
  onLateKey(listener: (key: string) => void): () => void;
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

function failureText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** True once `work` settled within `ms`; its own outcome is handled by whoever made it. */
function settlesWithin(work: Promise<unknown>, ms: number): Promise<boolean> {
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve(false), ms);
    const settled = () => {
      clearTimeout(timer);
      resolve(true);
    };
    work.then(settled, settled);
  });
}

const IN_KEYRING: KeyState = { place: 'keyring' };
const IN_STORAGE: KeyState = { place: 'storage' };
// Where a keyring that would not take the key leaves it.
const keptInStorage = (refusal: unknown): KeyState =>
  refusal instanceof KeyringMissing ? IN_STORAGE : { place: 'storage', writeRefused: failureText(refusal) };

export function createSettingsStorage(keyring: Keyring, store?: TextStore, deadlineMs = KEYRING_DEADLINE_MS): SettingsStorage {
  const state = createStore<KeyState>(IN_STORAGE);
  const lateKeyListeners = new Set<(key: string) => void>();
  let latest: Settings | undefined;
  let loaded = false;
  // The key the keyring is known to hold ('' for none), unknown until it answers.
  let known: string | undefined;
  // Counts the saves that changed the key: an answer to a read asked before one is stale.
  let keyChanges = 0;
  // Keyring writes follow one another in the order of the saves, so the last save wins.
  let keyWork = Promise.resolve();
  // A key that came after the load, kept for a listener that subscribes later: the main screen
  // subscribes only once setup is done, and a screen left without it would empty the keyring at
  // its first save.
  let lateKey: string | undefined;

  const setState = (next: KeyState) => state.update(() => next);

  // True when the key has just left the keyring: a later write refused too changes nothing more.
  const keepInStorage = (error: unknown) => {
    const moved = state.snapshot().place !== 'storage';
    if (moved) setState(keptInStorage(error));
    if (latest) saveSettings(latest, store);
    return moved;
  };

  const readKey = async () => {
    const changesBefore = keyChanges;
    try {
      const key = (await keyring.read()) ?? '';
      if (changesBefore !== keyChanges || state.snapshot().place === 'keyring') return;
      known = key;
      setState(IN_KEYRING);
      if (!loaded || !key) return;
      lateKey = key;
      for (const listener of [...lateKeyListeners]) listener(key);
    } catch (error) {
      if (changesBefore !== keyChanges || state.snapshot().place === 'keyring') return;
      setState(error instanceof KeyringMissing ? IN_STORAGE : { place: 'waiting', reason: failureText(error) });
    }
  };

  // A key left in storage is newer than the keyring's: it was saved while there was none.
  const moveIntoKeyring = async (key: string, stored: Settings) => {
    const changesBefore = keyChanges;
    try {
      await keyring.write(key);
    } catch (error) {
      if (!(error instanceof KeyringMissing)) setState(keptInStorage(error));
      return;
    }
    // A save since, made while the key stayed in storage, may have changed it there.
    if (changesBefore !== keyChanges || state.snapshot().place === 'keyring') return;
    if (latest && latest.apiKey !== key) return;
    known = key;
    setState(IN_KEYRING);
    saveSettings(withoutKey(latest ?? stored), store);
  };

  return {
    async load() {
      const stored = loadSettings(store);
      const keyInStorage = storedKey(store);
      if (keyInStorage) {
        await settlesWithin(moveIntoKeyring(keyInStorage, stored), deadlineMs);
        loaded = true;
        return stored;
      }
      const reading = readKey();
      if (!(await settlesWithin(reading, deadlineMs))) setState({ place: 'waiting', reason: KEYRING_SILENT });
      loaded = true;
      return { ...stored, apiKey: known ?? '' };
    },
    save(record) {
      latest = record;
      const current = state.snapshot();
      if (current.place === 'storage') return saveSettings(record, store);
      saveSettings(withoutKey(record), store);
      const key = record.apiKey;
      if (current.place === 'waiting' ? key === '' : key === known) return;
      const held = known;
      const change = (keyChanges += 1);
      known = key;
      lateKey = undefined;
      keyWork = keyWork
        .then(() => (key ? keyring.write(key) : keyring.remove()))
        .then(
          () => setState(IN_KEYRING),
          (error: unknown) => {
            if (error instanceof KeyringMissing) return void keepInStorage(error);
            const reason = failureText(error);
            if (key) {
              if (keepInStorage(error)) showNotice(`${KEY_NOT_STORED}: ${reason}`);
              return;
            }
            // Storing the empty key would not outlast a restart: the keyring's key would be read back.
            if (change !== keyChanges) return;
            known = held;
            setState({ place: 'keyring', removalRefused: reason });
            showNotice(`${KEY_NOT_REMOVED}: ${reason}`);
          },
        );
    },
    retry: () => (state.snapshot().place === 'waiting' ? readKey() : Promise.resolve()),
    keyState: state.snapshot,
    subscribe: state.subscribe,
    onLateKey(listener) {
      lateKeyListeners.add(listener);
      if (lateKey !== undefined) listener(lateKey);
      return () => lateKeyListeners.delete(listener);
    },
  };
}

/** The application's settings storage, with the host's keyring. */
export const settingsStorage = createSettingsStorage(hostKeyring);
