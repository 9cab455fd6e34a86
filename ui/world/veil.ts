// The main screen's veil: the world darkened toward the screen's background, little at the top left
// and more toward the far edges. The world draws it as the last step of each frame, where it costs one
// pass at the drawing level's size; as a page layer over the canvas it was a full-window texture the
// compositor blended again every frame. The page's own veil, made from the same numbers, stands in
// wherever no world draws.
import type { GpuObjects, ProgramSource } from './gpu';
import { blendAdditively } from './gpu';

/** An elliptical gradient as CSS draws one: centre and radii in percent of the screen's size. */
export const VEIL = {
  centreX: 30,
  centreY: 0,
  radiusX: 130,
  radiusY: 100,
  /** Background colour, 0…255. */
  colour: [7, 8, 11],
  /** Opacity (0…255) at the centre, rising evenly to `outerOpacity` at `outerAt` percent of the radius and staying there. */
  innerOpacity: 0x14,
  outerOpacity: 0x6b,
  outerAt: 80,
} as const;

const hex = (alpha: number) => `#${[...VEIL.colour, alpha].map((value) => value.toString(16).padStart(2, '0')).join('')}`;

/** The veil as a page background. */
export const VEIL_BACKGROUND = `radial-gradient(${VEIL.radiusX}% ${VEIL.radiusY}% at ${VEIL.centreX}% ${VEIL.centreY}%, ${hex(
  VEIL.innerOpacity,
)}, ${hex(VEIL.outerOpacity)} ${VEIL.outerAt}%)`;

/**
 * Fades a spot as the veil darkens it, on a screen `width` × `height`. Called every frame: it reads
 * and writes the spot's fields, as a fraction handed to or returned from a function would be boxed.
 */
export function fadeUnderVeil(spot: { x: number; y: number; opacity: number }, width: number, height: number): void {
  const across = ((100 * spot.x) / width - VEIL.centreX) / VEIL.radiusX;
  const down = ((100 * spot.y) / height - VEIL.centreY) / VEIL.radiusY;
  const share = Math.min(1, (100 * Math.sqrt(across * across + down * down)) / VEIL.outerAt);
  spot.opacity *= 1 - (VEIL.innerOpacity + (VEIL.outerOpacity - VEIL.innerOpacity) * share) / 255;
}

const glsl = (value: number) => value.toFixed(6);

// One triangle covering the screen; `place` runs from (0, 0) at the top left to (1, 1).
const VEIL_VERTEX_SHADER = /* glsl */ `#version 300 es
out vec2 place;
void main() {
  vec2 corner = vec2(float(gl_VertexID == 1) * 4.0 - 1.0, float(gl_VertexID == 2) * 4.0 - 1.0);
  place = vec2(0.5 + 0.5 * corner.x, 0.5 - 0.5 * corner.y);
  gl_Position = vec4(corner, 0.0, 1.0);
}
`;

const VEIL_FRAGMENT_SHADER = /* glsl */ `#version 300 es
precision highp float;
in vec2 place;
out vec4 fragColor;
void main() {
  vec2 centre = vec2(${glsl(VEIL.centreX / 100)}, ${glsl(VEIL.centreY / 100)});
  vec2 radius = vec2(${glsl(VEIL.radiusX / 100)}, ${glsl(VEIL.radiusY / 100)});
  float share = min(1.0, length((place - centre) / radius) / ${glsl(VEIL.outerAt / 100)});
  float opacity = mix(${glsl(VEIL.innerOpacity / 255)}, ${glsl(VEIL.outerOpacity / 255)}, share);
  fragColor = vec4(vec3(${VEIL.colour.map((channel) => glsl(channel / 255)).join(', ')}), opacity);
}
`;

export const VEIL_PROGRAM: ProgramSource = { name: 'veil', vertex: VEIL_VERTEX_SHADER, fragment: VEIL_FRAGMENT_SHADER };

export interface Veil {
  /** Makes the program on the GPU; sets additive blending. */
  upload(objects: GpuObjects): void;
  /** Lays the veil over what is drawn; leaves the blending additive again for the next frame. */
  draw(): void;
}

export function createVeil(): Veil {
  let gl: WebGL2RenderingContext;
  let program: WebGLProgram;
  let vertexArray: WebGLVertexArrayObject;
  return {
    upload(objects) {
      gl = objects.gl;
      program = objects.program(VEIL_PROGRAM);
      // No attributes, but WebGL wants a vertex array bound to draw.
      vertexArray = objects.vertexArray();
      gl.bindVertexArray(null);
      blendAdditively(gl);
    },
    draw() {
      gl.useProgram(program);
      gl.bindVertexArray(vertexArray);
      gl.blendFuncSeparate(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA, gl.ZERO, gl.ONE);
      gl.drawArrays(gl.TRIANGLES, 0, 3);
      blendAdditively(gl);
    },
  };
}
