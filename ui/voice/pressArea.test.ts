import { describe, expect, it, vi } from 'vitest';
import { reportPressArea, type PressArea } from './pressArea';

function buttonAt(box: PressArea) {
  const button = document.createElement('button');
  button.getBoundingClientRect = () => ({ ...box, x: box.left, y: box.top, right: 0, bottom: 0, toJSON: () => ({}) });
  return button;
}

describe('the microphone button told to the host', () => {
  it('tells where the button is, then only where it moved to, and nothing once stopped', () => {
    const box = { left: 600, top: 780, width: 40, height: 40 };
    const told: Array<PressArea | null> = [];
    const report = reportPressArea(buttonAt(box), async (area) => told.push(area));
    report.measure();
    box.top = 560;
    dispatchEvent(new Event('resize'));
    report.measure();
    report.stop();
    box.top = 300;
    dispatchEvent(new Event('resize'));
    expect(told).toEqual([{ left: 600, top: 780, width: 40, height: 40 }, { left: 600, top: 560, width: 40, height: 40 }, null]);
  });

  it('leaves a host that refuses the area unharmed', async () => {
    const send = vi.fn(() => Promise.reject(new Error('Unknown command')));
    const report = reportPressArea(buttonAt({ left: 1, top: 2, width: 3, height: 4 }), send);
    report.stop();
    await Promise.resolve();
    expect(send).toHaveBeenCalledTimes(2);
  });
});
