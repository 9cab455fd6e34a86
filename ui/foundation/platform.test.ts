import { describe, expect, it } from 'vitest';
import { commandKeyHint, thisMachine } from './platform';

describe('platform words', () => {
  it.each([
    ['K', 'mac', '⌘K'],
    ['K', 'other', 'Ctrl+K'],
    ['Enter', 'mac', '⌘↵'],
    ['Enter', 'other', 'Ctrl+Enter'],
  ] as const)('writes Cmd/Ctrl+%s on %s as %s', (key, platform, hint) => {
    expect(commandKeyHint(key, platform)).toBe(hint);
  });

  it.each([
    ['mac', 'this Mac'],
    ['other', 'this computer'],
  ] as const)('names the machine on %s "%s"', (platform, words) => {
    expect(thisMachine(platform)).toBe(words);
  });
});
