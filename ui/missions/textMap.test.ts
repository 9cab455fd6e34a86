import { describe, expect, it } from 'vitest';
import { TextMap } from './textMap';

describe('TextMap', () => {
  it('gives a new version per change and leaves every earlier version as it was, across folds', () => {
    const versions: TextMap[] = [TextMap.EMPTY];
    const expected: Map<string, string>[] = [new Map()];
    // Enough changes to fold several times, with keys set, grown, removed and set again.
    for (let n = 0; n < 60; n++) {
      const key = `m-${n % 5}:builder`;
      const remove = n % 7 === 3;
      const last = expected.at(-1)!;
      const text = remove ? undefined : (last.get(key) ?? '') + String(n % 10);
      versions.push(versions.at(-1)!.with(key, text));
      const next = new Map(last);
      if (text === undefined) next.delete(key);
      else next.set(key, text);
      expected.push(next);
    }
    versions.forEach((version, at) => {
      expect(new Map(version)).toEqual(expected[at]);
      expect(version.size).toBe(expected[at].size);
      for (let m = 0; m < 5; m++) {
        const key = `m-${m}:builder`;
        expect([version.get(key), version.has(key)]).toEqual([expected[at].get(key), expected[at].has(key)]);
      }
    });
  });

  it('answers itself when a missing key is removed, and lists through every reading method', () => {
    const map = TextMap.EMPTY.with('a', 'x').with('b', '');
    expect(map.with('c', undefined)).toBe(map);
    expect([...map.keys()]).toEqual(['a', 'b']);
    expect([...map.values()]).toEqual(['x', '']);
    const seen: string[] = [];
    map.forEach((text, key, owner) => seen.push(`${key}=${text}:${owner === map}`));
    expect(seen).toEqual(['a=x:true', 'b=:true']);
    expect(map.has('b')).toBe(true);
  });
});
