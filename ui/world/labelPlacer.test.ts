import { expect, it } from 'vitest';
import { createLabelPlacer } from './labelPlacer';

it('centres the label on its spot in quarter pixels, fades it in hundredths and touches its style only when either changed a step', () => {
  const label = document.createElement('div');
  const writes: string[] = [];
  const style = {
    set transform(value: string) {
      writes.push(`transform ${value}`);
    },
    set opacity(value: string) {
      writes.push(`opacity ${value}`);
    },
  };
  Object.defineProperty(label, 'style', { value: style });
  const placer = createLabelPlacer(label);
  placer.place({ x: 100.3, y: 50.49, opacity: 0.8 });
  placer.place({ x: 100.36, y: 50.4, opacity: 0.8 });
  placer.place({ x: 100.38, y: 50.4, opacity: 0.35 });
  placer.place({ x: 100.38, y: 50.4, opacity: 0.3549 });
  placer.place({ x: 100.38, y: 50.4, opacity: 0.2871 });
  placer.place({ x: -20.1, y: 7, opacity: 0 });
  expect(writes).toEqual([
    'transform translate(100.25px, 50.5px) translate(-50%, -50%)',
    'opacity 0.8',
    'transform translate(100.5px, 50.5px) translate(-50%, -50%)',
    'opacity 0.35',
    'opacity 0.29',
    'transform translate(-20px, 7px) translate(-50%, -50%)',
    'opacity 0',
  ]);
});
