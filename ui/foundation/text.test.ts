import { describe, expect, it } from 'vitest';
import { firstChars } from './text';

describe('firstChars', () => {
  it.each([
    ['a shorter text whole', 'abc', 5, 'abc'],
    ['a longer text cut', 'abcdef', 4, 'abcd'],
    ['characters beyond the basic plane count once', '😀😀😀', 2, '😀😀'],
    ['zero', 'abc', 0, ''],
  ])('%s', (_, text, count, cut) => {
    expect(firstChars(text, count)).toBe(cut);
  });
});
