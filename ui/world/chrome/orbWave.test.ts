import { describe, expect, it } from 'vitest';
import { fitToDisplay, waveStyle } from './orbWave';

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

  it.each([
    ['keeps a surface that already fits', 100, 26, []],
    ['resizes a surface whose displayed size changed', 120, 26, ['width 240']],
  ])('%s', (_case, clientWidth, clientHeight, writes) => {
    const written: string[] = [];
    const size = { width: 200, height: 52 };
    const surface = {
      clientWidth,
      clientHeight,
      get width() {
        return size.width;
      },
      set width(value: number) {
        written.push(`width ${value}`);
        size.width = value;
      },
      get height() {
        return size.height;
      },
      set height(value: number) {
        written.push(`height ${value}`);
        size.height = value;
      },
    };
    fitToDisplay(surface);
    expect(written).toEqual(writes);
  });
});
