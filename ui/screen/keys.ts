// The main screen's window-wide keys as one table: each action says which key it answers, what it
// does, and, for those shown on screen, the letter its hint names. Hints come from the same table,
// so they follow the platform ("⌘K" on macOS, "Ctrl+K" elsewhere) by construction.
import { commandKeyHint, type Platform } from '../foundation/platform';
import { combinationOfKey } from '../voice/keyCombination';

export interface KeyPress {
  key: string;
  code: string;
  metaKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  repeat: boolean;
  /** When the key went down, on the page's clock (an event's time stamp). */
  timeStamp: number;
}

/** What the keys drive on the main screen. */
export interface KeyScreen {
  talkMode(): boolean;
  openChat(): void;
  toggleTalkMode(): void;
  /** Escape: the topmost layer closed (talk mode left when none is open), speech silenced. */
  closeTopmost(): void;
  /** `pressedAt`: when the key went down, in milliseconds since 1970. */
  startTalking(pressedAt: number): void;
  stopTalking(): void;
  /** The combination the host holds as the global talk key, or null. */
  globalTalkKey(): string | null;
}

export type KeyActionName = 'openChat' | 'toggleTalkMode' | 'closeTopmost' | 'startTalking' | 'stopTalking';

interface KeyAction {
  name: KeyActionName;
  phase: 'down' | 'up';
  /** `typingText` is true while the focus is in a text field. */
  keyTest(press: KeyPress, screen: KeyScreen, typingText: boolean): boolean;
  perform(screen: KeyScreen, press: KeyPress): void;
  /** The letter pressed with Cmd or Ctrl; actions with one have a key hint. */
  letter?: string;
  /** Escape keeps its default; every other key the screen takes is suppressed. */
  keepDefault?: boolean;
  /**
   * Still performed while a dialog is open, with the key left to the dialog: releasing Space only
   * ever ends a hold, and a hold must not outlast its key.
   */
  whileDialogOpen?: boolean;
}

const withCommand = (letter: string) => (press: KeyPress) =>
  (press.metaKey || press.ctrlKey) && press.key.toLowerCase() === letter.toLowerCase();

// Space by its physical key, whatever character the layout gives it; not when it makes the global
// talk key, whose presses the host reports, should the page see them as well.
const isSpace = (press: KeyPress, screen: KeyScreen) =>
  press.code === 'Space' && combinationOfKey(press) !== screen.globalTalkKey();

const KEY_ACTIONS: readonly KeyAction[] = [
  { name: 'openChat', phase: 'down', letter: 'K', keyTest: withCommand('K'), perform: (screen) => screen.openChat() },
  {
    name: 'toggleTalkMode',
    phase: 'down',
    letter: 'J',
    keyTest: withCommand('J'),
    perform: (screen) => screen.toggleTalkMode(),
  },
  {
    name: 'closeTopmost',
    phase: 'down',
    keepDefault: true,
    keyTest: (press) => press.key === 'Escape',
    perform: (screen) => screen.closeTopmost(),
  },
  {
    name: 'startTalking',
    phase: 'down',
    keyTest: (press, screen, typingText) =>
      isSpace(press, screen) && screen.talkMode() && !press.repeat && !typingText,
    perform: (screen, press) => screen.startTalking(performance.timeOrigin + press.timeStamp),
  },
  {
    name: 'stopTalking',
    phase: 'up',
    whileDialogOpen: true,
    keyTest: (press, screen) => isSpace(press, screen) && screen.talkMode(),
    perform: (screen) => screen.stopTalking(),
  },
];

export interface KeyContext {
  typingText: boolean;
  /** A dialog is on screen: the window's shortcuts wait, wherever the focus is. */
  dialogOpen: boolean;
}

/** Performs the action a key event asks for; answers its name, or null when the key is not the screen's. */
export function handleKey(
  phase: 'down' | 'up',
  event: KeyPress & { preventDefault(): void },
  screen: KeyScreen,
  { typingText, dialogOpen }: KeyContext,
): KeyActionName | null {
  const action = KEY_ACTIONS.find((candidate) => candidate.phase === phase && candidate.keyTest(event, screen, typingText));
  if (!action || (dialogOpen && !action.whileDialogOpen)) return null;
  if (!action.keepDefault && !dialogOpen) event.preventDefault();
  action.perform(screen, event);
  return action.name;
}

export type HintedAction = 'openChat' | 'toggleTalkMode';

/** The key hint of an action: "⌘K" on macOS, "Ctrl+K" elsewhere. */
export function keyHint(name: HintedAction, platform: Platform): string {
  return commandKeyHint(KEY_ACTIONS.find((action) => action.name === name)?.letter ?? '', platform);
}

/**
 * The character a key press types outside any text field, which belongs in the chat input while
 * the chat layer is open; null for keys that type nothing, shortcuts and Space (talk mode's key).
 */
export function strayCharacter(press: KeyPress, typingText: boolean): string | null {
  if (typingText || press.key.length !== 1 || press.key === ' ' || press.ctrlKey || press.metaKey || press.altKey) return null;
  return press.key;
}

const ONE_LINE_INPUT_TYPES = new Set(['text', 'search', 'password', 'email', 'url', 'tel', 'number', '']);

/** Text fields in which Space types a space rather than talking. */
export function isTypingTarget(target: EventTarget | null): boolean {
  if (target instanceof HTMLInputElement) return ONE_LINE_INPUT_TYPES.has(target.type);
  if (target instanceof HTMLTextAreaElement) return true;
  return target instanceof HTMLElement && target.isContentEditable;
}
