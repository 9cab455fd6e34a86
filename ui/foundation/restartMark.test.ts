import { describe, expect, it, vi } from 'vitest';
import { takeRestartMark } from './restartMark';

describe('restart mark', () => {
  it.each([
    ['?restarted', true, '/index.html'],
    ['?restarted=', true, '/index.html'],
    ['?view=chat&restarted', true, '/index.html?view=chat#top'],
    ['', false, null],
    ['?restartedx=1', false, null],
  ])('search %j: restarted %s, address after %j', (search, restarted, address) => {
    const replaceState = vi.fn();
    const hash = search.includes('view') ? '#top' : '';
    expect(takeRestartMark({ pathname: '/index.html', search, hash }, { replaceState, state: { kept: 1 } })).toBe(
      restarted,
    );
    if (address === null) expect(replaceState).not.toHaveBeenCalled();
    else expect(replaceState).toHaveBeenCalledWith({ kept: 1 }, '', address);
  });
});
