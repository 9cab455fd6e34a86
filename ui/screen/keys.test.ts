import { describe, expect, it, vi } from 'vitest';
import { handleKey, isTypingTarget, keyHint, strayCharacter, type KeyActionName, type KeyPress, type KeyScreen } from './keys';

function keyScreen(talkMode: boolean, globalTalkKey: string | null = null) {
  const performed: KeyActionName[] = [];
  const screen: KeyScreen = {
    talkMode: () => talkMode,
    openChat: () => performed.push('openChat'),
    toggleTalkMode: () => performed.push('toggleTalkMode'),
    closeTopmost: () => performed.push('closeTopmost'),
    startTalking: () => performed.push('startTalking'),
    stopTalking: () => performed.push('stopTalking'),
    globalTalkKey: () => globalTalkKey,
  };
  return { screen, performed };
}

const press = (patch: Partial<KeyPress>) => ({
  key: '',
  code: '',
  metaKey: false,
  ctrlKey: false,
  altKey: false,
  shiftKey: false,
  repeat: false,
  timeStamp: 0,
  preventDefault: vi.fn(),
  ...patch,
});

describe('keys', () => {
  it.each([
    ['Cmd+K', 'down', press({ key: 'k', code: 'KeyK', metaKey: true }), false, false, 'openChat'],
    ['Ctrl+Shift+K in a text field', 'down', press({ key: 'K', code: 'KeyK', ctrlKey: true }), false, true, 'openChat'],
    ['K alone', 'down', press({ key: 'k', code: 'KeyK' }), false, false, null],
    ['Ctrl+J', 'down', press({ key: 'j', code: 'KeyJ', ctrlKey: true }), false, false, 'toggleTalkMode'],
    ['Escape', 'down', press({ key: 'Escape', code: 'Escape' }), true, true, 'closeTopmost'],
    ['Space in talk mode', 'down', press({ key: ' ', code: 'Space' }), true, false, 'startTalking'],
    ['Space on another layout', 'down', press({ key: 'x', code: 'Space' }), true, false, 'startTalking'],
    ['Space repeating', 'down', press({ key: ' ', code: 'Space', repeat: true }), true, false, null],
    ['Space while typing', 'down', press({ key: ' ', code: 'Space' }), true, true, null],
    ['Space outside talk mode', 'down', press({ key: ' ', code: 'Space' }), false, false, null],
    ['Space released while typing', 'up', press({ key: ' ', code: 'Space' }), true, true, 'stopTalking'],
    ['Space released outside talk mode', 'up', press({ key: ' ', code: 'Space' }), false, false, null],
  ] as const)('%s', (_case, phase, event, talkMode, typingText, expected) => {
    const { screen, performed } = keyScreen(talkMode);
    expect(handleKey(phase, event, screen, { typingText, dialogOpen: false })).toBe(expected);
    expect(performed).toEqual(expected ? [expected] : []);
    // Escape keeps its default (a dialog or a field may want it); every other key taken is suppressed.
    expect(event.preventDefault).toHaveBeenCalledTimes(expected && expected !== 'closeTopmost' ? 1 : 0);
  });

  it.each([
    ['Escape', 'down', press({ key: 'Escape', code: 'Escape' })],
    ['Ctrl+K', 'down', press({ key: 'k', code: 'KeyK', ctrlKey: true })],
    ['Cmd+J', 'down', press({ key: 'j', code: 'KeyJ', metaKey: true })],
    ['Space in talk mode', 'down', press({ key: ' ', code: 'Space' })],
  ] as const)('waits while a dialog is open: %s', (_case, phase, event) => {
    const { screen, performed } = keyScreen(true);
    expect(handleKey(phase, event, screen, { typingText: false, dialogOpen: true })).toBeNull();
    expect(performed).toEqual([]);
    expect(event.preventDefault).not.toHaveBeenCalled();
  });

  // The host reports the global key's presses; should the page see one too, it talks only once.
  it.each([
    ['the global key pressed', 'down', press({ key: ' ', code: 'Space', ctrlKey: true, altKey: true }), null],
    ['the global key released', 'up', press({ key: ' ', code: 'Space', ctrlKey: true, altKey: true }), null],
    ['Space with other modifiers', 'down', press({ key: ' ', code: 'Space', ctrlKey: true }), 'startTalking'],
    ['Space alone', 'down', press({ key: ' ', code: 'Space' }), 'startTalking'],
  ] as const)('leaves the global talk key to the host: %s', (_case, phase, event, expected) => {
    const { screen, performed } = keyScreen(true, 'Ctrl+Alt+Space');
    expect(handleKey(phase, event, screen, { typingText: false, dialogOpen: false })).toBe(expected);
    expect(performed).toEqual(expected ? [expected] : []);
  });

  it('starts a hold from when Space went down, however late the page handles it', () => {
    const { screen } = keyScreen(true);
    const startTalking = vi.spyOn(screen, 'startTalking');
    handleKey('down', press({ key: ' ', code: 'Space', timeStamp: 1234.5 }), screen, { typingText: false, dialogOpen: false });
    expect(startTalking).toHaveBeenCalledWith(performance.timeOrigin + 1234.5);
  });

  it('ends a hold when Space is released over a dialog, leaving the key to the dialog', () => {
    const { screen, performed } = keyScreen(true);
    const release = press({ key: ' ', code: 'Space' });
    expect(handleKey('up', release, screen, { typingText: false, dialogOpen: true })).toBe('stopTalking');
    expect(performed).toEqual(['stopTalking']);
    expect(release.preventDefault).not.toHaveBeenCalled();
  });

  it.each([
    ['openChat', 'mac', '⌘K'],
    ['toggleTalkMode', 'mac', '⌘J'],
    ['openChat', 'other', 'Ctrl+K'],
    ['toggleTalkMode', 'other', 'Ctrl+J'],
  ] as const)('hints %s on %s as %s', (name, platform, hint) => {
    expect(keyHint(name, platform)).toBe(hint);
  });
});

describe('characters typed before the chat input has the focus', () => {
  it.each([
    ['a letter', press({ key: 'r', code: 'KeyR' }), false, 'r'],
    ['a capital', press({ key: 'R', code: 'KeyR', shiftKey: true }), false, 'R'],
    ['a question mark', press({ key: '?', code: 'Slash', shiftKey: true }), false, '?'],
    ['a letter typed in a text field', press({ key: 'r', code: 'KeyR' }), true, null],
    ['a shortcut', press({ key: 'k', code: 'KeyK', ctrlKey: true }), false, null],
    ['Space, talk mode\'s key', press({ key: ' ', code: 'Space' }), false, null],
    ['Escape', press({ key: 'Escape', code: 'Escape' }), false, null],
  ] as const)('%s', (_case, event, typingText, expected) => {
    expect(strayCharacter(event, typingText)).toBe(expected);
  });
});

describe('typing targets', () => {
  const element = (html: string) => {
    const holder = document.createElement('div');
    holder.innerHTML = html;
    document.body.append(holder);
    return holder.firstElementChild;
  };
  it.each([
    ['<input>', true],
    ['<input type="search">', true],
    ['<input type="checkbox">', false],
    ['<textarea></textarea>', true],
    ['<div contenteditable="true"></div>', true],
    ['<button>Hold to talk</button>', false],
  ])('%s: %s', (html, typing) => {
    expect(isTypingTarget(element(html))).toBe(typing);
  });
});
