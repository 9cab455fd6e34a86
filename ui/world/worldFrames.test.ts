import { expect, it } from 'vitest';
import { onWorldFrame, worldFrameDrawn, worldIsDrawing } from './worldFrames';

it('hands each world frame to its followers until they stop, and knows when the world went still', () => {
  expect(worldIsDrawing(0)).toBe(false);
  const first: number[] = [];
  const second: number[] = [];
  const stopFirst = onWorldFrame((now) => first.push(now));
  const stopSecond = onWorldFrame((now) => second.push(now));
  worldFrameDrawn(100);
  stopFirst();
  worldFrameDrawn(116);
  stopSecond();
  stopSecond();
  worldFrameDrawn(132);
  expect(first).toEqual([100]);
  expect(second).toEqual([100, 116]);
  expect([worldIsDrawing(132), worldIsDrawing(1000), worldIsDrawing(1132)]).toEqual([true, true, false]);
});
