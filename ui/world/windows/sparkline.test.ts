import { describe, expect, it } from 'vitest';
import { drawSparkline, type SparklineContext } from './sparkline';

/** A drawing context that writes down what is drawn, one line per call or style change. */
function recordingContext() {
  const log: string[] = [];
  const context = {
    clearRect: (...a: number[]) => log.push(`clear ${a.join(' ')}`),
    beginPath: () => log.push('begin'),
    moveTo: (x: number, y: number) => log.push(`move ${x} ${y}`),
    lineTo: (x: number, y: number) => log.push(`line ${x} ${y}`),
    closePath: () => log.push('close'),
    stroke: () => log.push(`stroke ${context.strokeStyle} ${context.lineWidth}`),
    fill: () => log.push(`fill ${String(context.fillStyle)}`),
    arc: (x: number, y: number, r: number) => log.push(`dot ${x} ${y} ${r}`),
    createLinearGradient(x0: number, y0: number, x1: number, y1: number) {
      const stops: string[] = [];
      return {
        addColorStop: (at: number, colour: string) => stops.push(`${at}:${colour}`),
        toString: () => `gradient(${x0} ${y0} ${x1} ${y1} ${stops.join(' ')})`,
      };
    },
    strokeStyle: '',
    fillStyle: '',
    lineWidth: 1,
  };
  return { context: context as unknown as SparklineContext, log };
}

describe('revenue sparkline', () => {
  it('strokes the line, fills down to the bottom with a fading gradient and dots the latest value', () => {
    const { context, log } = recordingContext();
    drawSparkline(context, [100, 300, 200], '#7FE3A7', 214, 88);
    expect(log).toEqual([
      'clear 0 0 214 88',
      'begin',
      'move 2 78',
      'line 102 12',
      'line 202 45',
      'stroke #7FE3A7 2.4',
      'line 202 88',
      'line 2 88',
      'close',
      'fill gradient(0 0 0 88 0:#7FE3A733 1:transparent)',
      'begin',
      'dot 202 45 5',
      'fill #7FE3A7',
    ]);
  });

  it('draws equal values as a flat line at h − 10', () => {
    const { context, log } = recordingContext();
    drawSparkline(context, [50, 50], '#7FE3A7', 114, 88);
    expect(log.slice(2, 4)).toEqual(['move 2 78', 'line 102 78']);
  });

  it.each([[[]], [[420]]])('with %j only clears', (values) => {
    const { context, log } = recordingContext();
    drawSparkline(context, values, '#7FE3A7', 100, 88);
    expect(log).toEqual(['clear 0 0 100 88']);
  });
});
