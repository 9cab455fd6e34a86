// The faint lines from the centre to each specialist: plain unlit lines, all drawn in one call
// from one small buffer whose far ends and opacities are rewritten every frame.
import type { Rgb } from './colour';
import { blendAdditively, type GpuObjects, type ProgramSource } from './gpu';

const LINE_VERTEX_SHADER = /* glsl */ `#version 300 es
uniform mat4 viewProjection;
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 colour;
out vec4 vColour;
void main() {
  vColour = colour;
  gl_Position = viewProjection * vec4(position, 1.0);
}
`;

const LINE_FRAGMENT_SHADER = /* glsl */ `#version 300 es
precision highp float;
in vec4 vColour;
out vec4 fragColor;
void main() {
  fragColor = vColour;
}
`;

export const LINE_PROGRAM: ProgramSource = { name: 'line', vertex: LINE_VERTEX_SHADER, fragment: LINE_FRAGMENT_SHADER };

// Per vertex: x, y, z, then r, g, b, opacity. Each line is its two vertices, the centre first.
const FLOATS = 7;

/** A lit line eases toward this opacity, an unlit one toward 0, this share of the way per frame. */
const LIT_OPACITY = 0.5;
const LINE_EASE = 0.1;

export interface Lines {
  /** Moves line `index`'s far end and takes its opacity one frame's step on; sent by the next `draw`. */
  follow(index: number, end: ArrayLike<number>, lit: boolean): void;
  /** Makes the program and the buffer on the GPU; sets additive blending. */
  upload(objects: GpuObjects): void;
  draw(viewProjection: Float32Array): void;
}

/** One line per colour; colours as the screen shows them (sRGB), opacity 0 at first. */
export function createLines(colours: readonly Rgb[]): Lines {
  const vertices = new Float32Array(2 * FLOATS * colours.length);
  colours.forEach((colour, index) => {
    vertices.set(colour, 2 * FLOATS * index + 3);
    vertices.set(colour, 2 * FLOATS * index + FLOATS + 3);
  });
  let gl: WebGL2RenderingContext;
  let program: WebGLProgram;
  let viewProjectionAt: WebGLUniformLocation | null;
  let buffer: WebGLBuffer;
  let vertexArray: WebGLVertexArrayObject;

  return {
    follow(index, end, lit) {
      const near = 2 * FLOATS * index;
      const far = near + FLOATS;
      const opacity = vertices[near + 6] + ((lit ? LIT_OPACITY : 0) - vertices[near + 6]) * LINE_EASE;
      vertices[near + 6] = opacity;
      vertices[far] = end[0];
      vertices[far + 1] = end[1];
      vertices[far + 2] = end[2];
      vertices[far + 6] = opacity;
    },
    upload(objects) {
      gl = objects.gl;
      program = objects.program(LINE_PROGRAM);
      viewProjectionAt = gl.getUniformLocation(program, 'viewProjection');
      vertexArray = objects.vertexArray();
      buffer = objects.buffer(gl.ARRAY_BUFFER, vertices, gl.DYNAMIC_DRAW);
      gl.enableVertexAttribArray(0);
      gl.vertexAttribPointer(0, 3, gl.FLOAT, false, 4 * FLOATS, 0);
      gl.enableVertexAttribArray(1);
      gl.vertexAttribPointer(1, 4, gl.FLOAT, false, 4 * FLOATS, 12);
      gl.bindVertexArray(null);
      blendAdditively(gl);
    },
    draw(viewProjection) {
      if (colours.length === 0) return;
      gl.useProgram(program);
      gl.uniformMatrix4fv(viewProjectionAt, false, viewProjection);
      gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
      gl.bufferSubData(gl.ARRAY_BUFFER, 0, vertices);
      gl.bindVertexArray(vertexArray);
      gl.drawArrays(gl.LINES, 0, 2 * colours.length);
      gl.bindVertexArray(null);
    },
  };
}
