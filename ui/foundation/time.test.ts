import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { formatTime } from './time';

// Local time throughout: the expected texts hold in any time zone the tests run in.
beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 11, 14, 15, 40));
});

afterEach(() => vi.useRealTimers());

it.each([
  ['today, morning', '2026-12-14T09:05:00', '09:05'],
  ['today, just after midnight', '2026-12-14T00:07:59', '00:07'],
  ['today, late evening', '2026-12-14T23:59:00.123456', '23:59'],
  ['today, a bare date', '2026-12-14', '00:00'],
  ['yesterday', '2026-12-13T22:10:00', 'Dec 13 22:10'],
  ['another day, single-digit day', '2026-03-05T14:30:00', 'Mar 5 14:30'],
  ['the same day a year earlier', '2025-12-14T09:05:00', 'Dec 14 09:05'],
  ['September', '2026-09-30T08:00', 'Sep 30 08:00'],
  ['an empty text', '', ''],
  ['words', 'soon', 'soon'],
  ['an impossible date', '2026-13-45T10:00:00', '2026-13-45T10:00:00'],
])('%s: %j → %j', (_, text, shown) => {
  expect(formatTime(text)).toBe(shown);
});

describe('texts with a zone', () => {
  const savedZone = process.env.TZ;
  afterEach(() => {
    if (savedZone === undefined) delete process.env.TZ;
    else process.env.TZ = savedZone;
  });

  it.each([
    ['the same local day', '2026-12-14T12:00:00Z', '13:00'],
    ['past local midnight', '2026-12-14T23:30:00Z', 'Dec 15 00:30'],
    ['an offset of its own', '2026-12-14T08:15:00-05:00', '14:15'],
  ])('are shown in local time: %s', (_, text, shown) => {
    process.env.TZ = 'Europe/Amsterdam';
    vi.setSystemTime(new Date('2026-12-14T14:40:00Z'));
    expect(formatTime(text)).toBe(shown);
  });
});
