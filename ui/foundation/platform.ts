// The platform the window runs on, and how its keys and its name are written on screen, so every
// hint and sentence that names them follows the platform by construction.

export type Platform = 'mac' | 'other';

export function currentPlatform(): Platform {
  return /Mac|iPhone|iPad/.test(navigator.platform) ? 'mac' : 'other';
}

const KEY_SYMBOLS: Record<string, string> = { Enter: '↵' };

/** A key pressed with Cmd on macOS and Ctrl elsewhere: "⌘K" or "Ctrl+K", "⌘↵" or "Ctrl+Enter". */
export function commandKeyHint(key: string, platform: Platform): string {
  return platform === 'mac' ? `⌘${KEY_SYMBOLS[key] ?? key}` : `Ctrl+${key}`;
}

/** The words for the machine in a sentence: "this Mac" or "this computer". */
export function thisMachine(platform: Platform): string {
  return platform === 'mac' ? 'this Mac' : 'this computer';
}
