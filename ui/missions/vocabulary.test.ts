import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { timeStamp } from './vocabulary';

const two = (n: number) => String(n).padStart(2, '0');
const localParts = (d: Date) =>
  `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}T${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}`;

describe('timeStamp', () => {
  // A zone far from UTC with a quarter-hour offset, so a stamp written in UTC cannot pass.
  const zone = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = 'Pacific/Chatham';
  });
  afterAll(() => {
    if (zone === undefined) delete process.env.TZ;
    else process.env.TZ = zone;
  });

  it.each([
    ['a morning', new Date(2025, 4, 7, 9, 5, 3, 999)],
    ['just before midnight on new year', new Date(2024, 11, 31, 23, 59, 59, 500)],
    ['midnight', new Date(2026, 0, 1, 0, 0, 0)],
    ['a summer afternoon', new Date(2025, 6, 15, 14, 30, 0)],
  ])('writes the local wall-clock time of %s in 19 characters', (_, date) => {
    const stamp = timeStamp(date);
    expect(stamp).toBe(localParts(date));
    expect(stamp).toHaveLength(19);
    expect(stamp).not.toBe(date.toISOString().slice(0, 19));
  });
});
