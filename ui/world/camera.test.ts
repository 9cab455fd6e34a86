import { describe, expect, it } from 'vitest';
import { CAMERA_EASE, createCamera, raySphere } from './camera';

const point = (x: number, y: number, z: number) => Float64Array.of(x, y, z);

describe('camera', () => {
  it('sees with a 38° vertical field, the given aspect, near 0.1 and far 100', () => {
    const camera = createCamera(1.6, 11);
    // A point on the top edge of the view 14 units ahead, and one on the right edge.
    const halfHeight = 14 * Math.tan((19 * Math.PI) / 180);
    expect([...camera.project(point(0, halfHeight, -3))].slice(0, 2).map((v) => +v.toFixed(5))).toEqual([0, 1]);
    expect(camera.project(point(1.6 * halfHeight, 0, -3))[0]).toBeCloseTo(1, 5);
    expect(camera.project(point(0, 0, 11 - 0.1))[2]).toBeCloseTo(-1, 4);
    expect(camera.project(point(0, 0, 11 - 100))[2]).toBeCloseTo(1, 4);
    // Behind the camera the depth leaves the range, which hides a label.
    expect(camera.project(point(0, 0, 12))[2]).toBeGreaterThan(1);
    camera.setAspect(0.8);
    expect(camera.project(point(0.8 * halfHeight, 0, -3))[0]).toBeCloseTo(1, 5);
  });

  it('eases 4 % of the way toward its target each frame while looking at the centre', () => {
    const camera = createCamera(1, 11);
    camera.follow([1, 0.5, 5]);
    expect([...camera.position]).toEqual([CAMERA_EASE, 0.5 * CAMERA_EASE, 11 - 6 * CAMERA_EASE]);
    for (let i = 0; i < 400; i++) camera.follow([1, 0.5, 5]);
    [1, 0.5, 5].forEach((value, i) => expect(camera.position[i]).toBeCloseTo(value, 5));
    const centre = camera.project(point(0, 0, 0));
    expect([centre[0], centre[1]].map((v) => +v.toFixed(10))).toEqual([0, 0]);
  });

  it.each([
    ['the centre', 1, 0, 0, 0],
    ['an orb up left, far back', 1.6, -6.6, 2.4, -3],
    ['an orb down right after a drift', 0.7, 6.4, -3, -1.5],
  ])('casts the ray through a screen point back through %s', (_, aspect, x, y, z) => {
    const camera = createCamera(aspect, 11);
    camera.follow([0.4, -0.3, 9]);
    const [ndcX, ndcY] = camera.project(point(x, y, z));
    const origin = new Float64Array(3);
    const direction = new Float64Array(3);
    camera.ray(ndcX, ndcY, origin, direction);
    expect([...origin]).toEqual([...camera.position]);
    expect(Math.hypot(...direction)).toBeCloseTo(1, 10);
    const toPoint = Math.hypot(x - origin[0], y - origin[1], z - origin[2]);
    expect(raySphere(origin, direction, [x, y, z], 0.5)).toBeCloseTo(toPoint - 0.5, 4);
  });
});

describe('ray against sphere', () => {
  const origin = [0, 0, 10];
  const forward = [0, 0, -1];
  it.each([
    ['straight through the centre', [0, 0, 0], 1, 9],
    ['grazing the edge', [1, 0, 0], 1, 10],
    ['passing by', [1.01, 0, 0], 1, Infinity],
    ['behind the origin', [0, 0, 12], 1, Infinity],
    ['around the origin', [0, 0, 10.5], 1, Infinity],
  ])('%s', (_, centre, radius, distance) => {
    expect(raySphere(origin, forward, centre, radius)).toBeCloseTo(distance, 10);
  });
});
