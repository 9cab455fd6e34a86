// The main screen's window-wide keys, decided apart from the DOM so the rules can be tested alone.

export type KeyCommand = 'openChat' | 'toggleTalkMode' | 'escape' | 'startTalking' | 'stopTalking';

export interface KeyPress {
  key: string;
  code: string;
  metaKey: boolean;
  ctrlKey: boolean;
  repeat: boolean;
}

/** What a key press or release does; `typingText` is true while the focus is in a text field. */
export function keyCommand(
  phase: 'down' | 'up',
  press: KeyPress,
  talkMode: boolean,
  typingText: boolean,
): KeyCommand | null {
  const withCommand = press.metaKey || press.ctrlKey;
  if (phase === 'down') {
    if (withCommand && press.key.toLowerCase() === 'k') return 'openChat';
    if (withCommand && press.key.toLowerCase() === 'j') return 'toggleTalkMode';
    if (press.key === 'Escape') return 'escape';
    if (press.code === 'Space' && talkMode && !press.repeat && !typingText) return 'startTalking';
    return null;
  }
  return press.code === 'Space' && talkMode ? 'stopTalking' : null;
}

const ONE_LINE_INPUT_TYPES = new Set(['text', 'search', 'password', 'email', 'url', 'tel', 'number', '']);

/** Text fields in which Space types a space rather than talking. */
export function isTypingTarget(target: EventTarget | null): boolean {
  if (target instanceof HTMLInputElement) return ONE_LINE_INPUT_TYPES.has(target.type);
  if (target instanceof HTMLTextAreaElement) return true;
  return target instanceof HTMLElement && target.isContentEditable;
}
