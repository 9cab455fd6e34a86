import { describe, expect, it } from 'vitest';
import { combinationOfKey, type KeyWithModifiers } from './keyCombination';

const key = (code: string, modifiers: Partial<KeyWithModifiers> = {}): KeyWithModifiers => ({
  code,
  ctrlKey: false,
  altKey: false,
  shiftKey: false,
  metaKey: false,
  ...modifiers,
});

describe('combinationOfKey', () => {
  it.each([
    ['Ctrl+Alt+Space', key('Space', { ctrlKey: true, altKey: true }), 'Ctrl+Alt+Space'],
    ['every modifier, in the host order', key('KeyT', { metaKey: true, shiftKey: true, altKey: true, ctrlKey: true }), 'Ctrl+Alt+Shift+Super+T'],
    ['a digit', key('Digit7', { altKey: true }), 'Alt+7'],
    ['a function key alone', key('F9'), 'F9'],
    ['the last function key', key('F24', { shiftKey: true }), 'Shift+F24'],
    ['an arrow', key('ArrowUp', { ctrlKey: true }), 'Ctrl+Up'],
    ['punctuation by its place', key('Backquote', { metaKey: true }), 'Super+Backquote'],
    ['a modifier alone', key('ControlLeft', { ctrlKey: true }), null],
    ['a key on the number pad', key('Numpad5', { ctrlKey: true }), null],
    ['a function key past F24', key('F25', { ctrlKey: true }), null],
  ])('%s', (_case, event, combination) => {
    expect(combinationOfKey(event)).toBe(combination);
  });
});
