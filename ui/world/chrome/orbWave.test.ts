import { describe, expect, it } from 'vitest';
import { waveStyle } from './orbWave';

describe('orb wave', () => {
  it.each([
    ['speaking', 0.34, 6, '#7FE3B6'],
    ['listening', 0.3, 6, '#7FE3B6'],
    ['thinking', 0.16, 3, '#7FE3B6'],
    ['idle', 0.08, 6, '#7FE3B6'],
    ['offline', 0.08, 6, '#5d6470'],
  ] as const)('%s: amplitude %d, speed %d, colour %s', (state, amplitude, speed, colour) => {
    expect(waveStyle(state)).toEqual({ amplitude, speed, colour });
  });

});
