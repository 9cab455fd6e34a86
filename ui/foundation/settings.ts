// The settings record kept on this machine, its storage and the two service addresses derived from it.

export interface Settings {
  /** The Core's address as the user knows it; only used to derive the Bridge's. */
  readonly baseUrl: string;
  /** Empty means derived from `baseUrl`. */
  readonly bridgeUrl: string;
  /** Empty means not configured yet. */
  readonly apiKey: string;
  readonly userName: string;
  readonly assistantName: string;
  readonly voiceReplies: boolean;
  readonly wakeWord: boolean;
  /** Empty means the system default microphone. */
  readonly micId: string;
  /** The global hold-to-talk key. */
  readonly talkKey: TalkKeySetting;
  /** Tells the desktop what waits while the window is in the background. */
  readonly desktopNotifications: boolean;
}

export interface TalkKeySetting {
  readonly on: boolean;
  /** As the host reads it: "Ctrl+Alt+Space". */
  readonly combination: string;
}

export const SETTINGS_KEY = 'kesto.settings.v1';
export const DETAILED_KEY = 'kesto.detailed';

const DEFAULT_TALK_KEY: TalkKeySetting = Object.freeze({ on: false, combination: 'Ctrl+Alt+Space' });

export const DEFAULT_SETTINGS: Settings = Object.freeze({
  baseUrl: 'http://127.0.0.1:8642',
  bridgeUrl: '',
  apiKey: '',
  userName: 'Dorin',
  assistantName: 'Kesto',
  voiceReplies: true,
  wakeWord: true,
  micId: '',
  talkKey: DEFAULT_TALK_KEY,
  desktopNotifications: true,
});

/** The part of Web Storage used here; the web view's local storage unless another is handed in. */
export type TextStore = Pick<Storage, 'getItem' | 'setItem'>;

// Merely touching `localStorage` throws where the web view denies storage, so it is reached
// inside each operation's guard.
const storeOrBrowser = (store: TextStore | undefined): TextStore => store ?? globalThis.localStorage;

/** A stored talk key from before it existed, or of another shape, is off with the default keys. */
function readTalkKey(stored: unknown): TalkKeySetting {
  if (typeof stored !== 'object' || stored === null) return DEFAULT_TALK_KEY;
  const { on, combination } = stored as Record<string, unknown>;
  return {
    on: on === true,
    combination: typeof combination === 'string' && combination !== '' ? combination : DEFAULT_TALK_KEY.combination,
  };
}

/**
 * Stored members are laid over the defaults as they are (the talk key read member by member;
 * desktop notifications on unless switched off), and members this version does not know are kept
 * so that saving writes them back.
 */
export function loadSettings(store?: TextStore): Settings {
  try {
    const text = storeOrBrowser(store).getItem(SETTINGS_KEY);
    if (!text) return DEFAULT_SETTINGS;
    const stored: unknown = JSON.parse(text);
    if (typeof stored !== 'object' || stored === null || Array.isArray(stored)) return DEFAULT_SETTINGS;
    const { talkKey, desktopNotifications } = stored as Partial<Settings>;
    return { ...DEFAULT_SETTINGS, ...stored, talkKey: readTalkKey(talkKey), desktopNotifications: desktopNotifications !== false };
  } catch {
    return DEFAULT_SETTINGS;
  }
}

/**
 * A full or unavailable storage leaves the record in memory only. The key may be left out, when
 * the system keyring keeps it.
 */
export function saveSettings(settings: Settings | Omit<Settings, 'apiKey'>, store?: TextStore): void {
  try {
    storeOrBrowser(store).setItem(SETTINGS_KEY, JSON.stringify(settings));
  } catch {
    // Nothing to report: the caller keeps the record in memory.
  }
}

export function bridgeBaseUrl(settings: Settings): string {
  if (settings.bridgeUrl) return settings.bridgeUrl;
  return settings.baseUrl.replace(/:\d+$/, ':8643');
}

export function coreBaseUrl(settings: Settings): string {
  return `${bridgeBaseUrl(settings)}/core`;
}

/** The main screen's view mode: detailed unless the flag reads "0" (also when storage fails). */
export function loadDetailed(store?: TextStore): boolean {
  try {
    return storeOrBrowser(store).getItem(DETAILED_KEY) !== '0';
  } catch {
    return true;
  }
}

export function saveDetailed(detailed: boolean, store?: TextStore): void {
  try {
    storeOrBrowser(store).setItem(DETAILED_KEY, detailed ? '1' : '0');
  } catch {
    // The view mode then lasts until the application ends.
  }
}
