// The world's camera: a perspective view that eases toward a target while looking at the centre,
// with projection of world points to the screen and rays back into the world for picking.
import { mat4, vec3 } from 'gl-matrix';

export const FIELD_OF_VIEW_DEGREES = 38;
export const NEAR = 0.1;
export const FAR = 100;
/** How far from the centre every newly built world's camera starts. */
export const START_DISTANCE = 11;
/** Share of the remaining way the camera moves each frame. */
export const CAMERA_EASE = 0.04;

type Vec3 = Float64Array;

export interface Camera {
  readonly position: Vec3;
  /** Projection × view, as the GPU takes it. */
  readonly viewProjection: Float32Array;
  readonly projection: Float32Array;
  /** World to camera space. */
  readonly view: Float64Array;
  setAspect(aspect: number): void;
  /** Moves CAMERA_EASE of the way toward `target`, then looks at the origin. */
  follow(target: ArrayLike<number>): void;
  /** Turns a world point into normalised device coordinates, in place. */
  project(point: Vec3): Vec3;
  /** The ray from the camera through a screen point given in normalised device coordinates. */
  ray(ndcX: number, ndcY: number, origin: Vec3, direction: Vec3): void;
}

const ORIGIN = new Float64Array(3);
const UP = new Float64Array([0, 1, 0]);

export function createCamera(aspect: number, distance: number): Camera {
  const position = new Float64Array([0, 0, distance]);
  const view = new Float64Array(16);
  const projection = new Float32Array(16);
  const viewProjection = new Float32Array(16);
  const unproject = new Float64Array(16);
  const combine = () => mat4.multiply(viewProjection, projection, view);

  const camera: Camera = {
    position,
    viewProjection,
    projection,
    view,
    setAspect(ratio) {
      mat4.perspective(projection, (FIELD_OF_VIEW_DEGREES * Math.PI) / 180, ratio, NEAR, FAR);
      combine();
    },
    follow(target) {
      for (let axis = 0; axis < 3; axis++) position[axis] += (target[axis] - position[axis]) * CAMERA_EASE;
      mat4.lookAt(view, position, ORIGIN, UP);
      combine();
    },
    project(point) {
      return vec3.transformMat4(point, point, viewProjection) as Vec3;
    },
    ray(ndcX, ndcY, origin, direction) {
      mat4.invert(unproject, viewProjection);
      vec3.copy(origin, position);
      // A point halfway into the depth range lies on the ray, whatever the near plane.
      direction[0] = ndcX;
      direction[1] = ndcY;
      direction[2] = 0.5;
      vec3.transformMat4(direction, direction, unproject);
      vec3.normalize(direction, vec3.subtract(direction, direction, origin));
    },
  };
  mat4.lookAt(view, position, ORIGIN, UP);
  camera.setAspect(aspect);
  return camera;
}

/**
 * Distance along a ray (unit direction) to where it enters a sphere, or Infinity when it misses
 * or the sphere lies behind it. From inside a sphere nothing is hit.
 */
export function raySphere(origin: ArrayLike<number>, direction: ArrayLike<number>, centre: ArrayLike<number>, radius: number): number {
  const lx = centre[0] - origin[0];
  const ly = centre[1] - origin[1];
  const lz = centre[2] - origin[2];
  const along = lx * direction[0] + ly * direction[1] + lz * direction[2];
  const squaredMiss = lx * lx + ly * ly + lz * lz - along * along;
  if (squaredMiss > radius * radius) return Infinity;
  const entry = along - Math.sqrt(radius * radius - squaredMiss);
  return entry >= 0 ? entry : Infinity;
}
