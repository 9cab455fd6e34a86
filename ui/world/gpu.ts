// A thin layer over WebGL2: one canvas and its context, programs with readable errors, and a
// record of every GPU object made through it, so that a restored context gets them all again and
// disposing releases every one. Multisampling is drawn into a buffer of the layer's own and
// resolved onto the canvas, so that it can be turned off, like the resolution, while running.
// Where the driver compiles shaders in parallel (KHR_parallel_shader_compile), programs can be
// started early and taken up once the driver says they are done, instead of waiting for them.
import { markStart } from '../foundation/startMarks';

export interface GpuOptions {
  antialias: boolean;
  /** Canvas pixels per CSS pixel. */
  pixelRatio: number;
}

/** A program's shaders; `name` says which one failed. */
export interface ProgramSource {
  name: string;
  vertex: string;
  fragment: string;
}

/** Makes GPU objects that the layer releases on dispose and makes again after a restored context. */
export interface GpuObjects {
  readonly gl: WebGL2RenderingContext;
  /** Compiles and links (or takes up what `Gpu.compile` started); throws with the driver's log when either fails. */
  program(source: ProgramSource): WebGLProgram;
  /** A buffer bound to `target`, filled with `data` or sized to `data` bytes. */
  buffer(target: GLenum, data: AllowSharedBufferSource | number, usage: GLenum): WebGLBuffer;
  /** A vertex array, left bound. */
  vertexArray(): WebGLVertexArrayObject;
}

export interface Gpu {
  readonly gl: WebGL2RenderingContext;
  readonly canvas: HTMLCanvasElement;
  /** Sets the drawing size in CSS pixels. */
  resize(width: number, height: number): void;
  /** Canvas pixels per CSS pixel from now on, and whether to multisample (only where antialias was asked). */
  setResolution(pixelRatio: number, multisample: boolean): void;
  /** Binds what a frame draws into; `endFrame` puts it on the canvas. */
  beginFrame(): void;
  endFrame(): void;
  isContextLost(): boolean;
  /** Starts compiling and linking without asking how it went; `GpuObjects.program` takes them up. */
  compile(sources: readonly ProgramSource[]): void;
  /** Whether the programs started are done, so that taking them up will not wait for the driver. */
  compiled(): boolean;
  /**
   * Releases the objects made so far and makes new ones with `upload`, which a restored context
   * runs from then on: the same context serves another scene. Throws, holding nothing, when it fails.
   */
  replaceObjects(upload: (objects: GpuObjects) => void): void;
  /** Releases every object, the context itself and the canvas. */
  dispose(): void;
}

const CONTEXT_REFUSED = 'GPU graphics refused: no WebGL2 context';
const CONTEXT_LOST = 'GPU context lost while uploading';

/**
 * Where the driver compiles in parallel, whether it has finished every program; elsewhere true at
 * once, since asking would only wait for it. A lost context counts as done: taking the programs
 * up then reports the loss.
 */
export function programsCompiled(
  gl: Pick<WebGL2RenderingContext, 'getProgramParameter'>,
  parallel: Pick<KHR_parallel_shader_compile, 'COMPLETION_STATUS_KHR'> | null,
  programs: readonly WebGLProgram[],
): boolean {
  return parallel === null || programs.every((program) => gl.getProgramParameter(program, parallel.COMPLETION_STATUS_KHR) !== false);
}

interface StartedProgram {
  program: WebGLProgram;
  vertex: WebGLShader;
  fragment: WebGLShader;
}

/** Creates the context; `replaceObjects` makes the first objects. Throws when there is no WebGL2. */
export function createGpu(options: GpuOptions): Gpu {
  const canvas = document.createElement('canvas');
  // Nothing is ever written to depth, so no depth buffer: a depth test could never reject.
  const gl = canvas.getContext('webgl2', {
    antialias: false,
    alpha: false,
    depth: false,
    stencil: false,
    powerPreference: 'high-performance',
  });
  if (!gl) throw new Error(CONTEXT_REFUSED);
  markStart('world-context');

  const parallel = gl.getExtension('KHR_parallel_shader_compile');
  let buffers: WebGLBuffer[] = [];
  let vertexArrays: WebGLVertexArrayObject[] = [];
  let programs: WebGLProgram[] = [];
  // Started by `compile` and not yet taken up: a scene's upload takes them, whatever it replaces.
  let started = new Map<ProgramSource, StartedProgram>();
  const start = (source: ProgramSource): StartedProgram => {
    const program = gl.createProgram();
    const vertex = attachShader(gl, program, gl.VERTEX_SHADER, source.vertex);
    const fragment = attachShader(gl, program, gl.FRAGMENT_SHADER, source.fragment);
    gl.linkProgram(program);
    return { program, vertex, fragment };
  };
  let cssWidth = Number.NaN;
  let cssHeight = Number.NaN;
  let { pixelRatio } = options;
  const multisampled = createMultisampleTarget(gl, options.antialias);

  const objects: GpuObjects = {
    gl,
    program(source) {
      const { program, vertex, fragment } = started.get(source) ?? start(source);
      started.delete(source);
      programs.push(program);
      // One status query after linking: asking after each compile would wait for the GPU twice more.
      const linked = gl.getProgramParameter(program, gl.LINK_STATUS) === true;
      const failure = linked ? undefined : linkFailure(gl, source.name, program, vertex, fragment);
      gl.deleteShader(vertex);
      gl.deleteShader(fragment);
      if (failure) throw new Error(failure);
      return program;
    },
    buffer(target, data, usage) {
      const buffer = gl.createBuffer();
      buffers.push(buffer);
      gl.bindBuffer(target, buffer);
      if (typeof data === 'number') gl.bufferData(target, data, usage);
      else gl.bufferData(target, data, usage);
      return buffer;
    },
    vertexArray() {
      const vertexArray = gl.createVertexArray();
      vertexArrays.push(vertexArray);
      gl.bindVertexArray(vertexArray);
      return vertexArray;
    },
  };

  const release = () => {
    for (const buffer of buffers) gl.deleteBuffer(buffer);
    for (const vertexArray of vertexArrays) gl.deleteVertexArray(vertexArray);
    for (const program of programs) gl.deleteProgram(program);
    buffers = [];
    vertexArrays = [];
    programs = [];
  };

  const viewport = () => gl.viewport(0, 0, canvas.width, canvas.height);

  // Without preventDefault the browser never gives the context back.
  const onLost = (event: Event) => event.preventDefault();
  let uploadScene = (_: GpuObjects) => {};
  let disposed = false;
  const onRestored = () => {
    // The old objects died with the context; deleting them again is not needed.
    buffers = [];
    vertexArrays = [];
    programs = [];
    started = new Map();
    multisampled.forget();
    viewport();
    uploadScene(objects);
  };
  canvas.addEventListener('webglcontextlost', onLost);
  canvas.addEventListener('webglcontextrestored', onRestored);

  const dispose = () => {
    if (disposed) return;
    disposed = true;
    canvas.removeEventListener('webglcontextlost', onLost);
    canvas.removeEventListener('webglcontextrestored', onRestored);
    release();
    for (const { program, vertex, fragment } of started.values()) {
      gl.deleteProgram(program);
      gl.deleteShader(vertex);
      gl.deleteShader(fragment);
    }
    multisampled.release();
    // Frees the context now instead of whenever the canvas is collected.
    gl.getExtension('WEBGL_lose_context')?.loseContext();
    canvas.remove();
  };

  const uploadOrDispose = (next: typeof uploadScene) => {
    try {
      uploadScene = next;
      next(objects);
      if (gl.isContextLost()) throw new Error(CONTEXT_LOST);
    } catch (error) {
      dispose();
      throw error;
    }
  };

  const fitCanvas = () => {
    canvas.width = Math.max(1, Math.floor(cssWidth * pixelRatio));
    canvas.height = Math.max(1, Math.floor(cssHeight * pixelRatio));
    viewport();
  };

  return {
    gl,
    canvas,
    resize(width, height) {
      if (width === cssWidth && height === cssHeight) return;
      cssWidth = width;
      cssHeight = height;
      canvas.style.width = `${width}px`;
      canvas.style.height = `${height}px`;
      fitCanvas();
    },
    setResolution(ratio, multisample) {
      multisampled.enable(multisample);
      if (ratio === pixelRatio) return;
      pixelRatio = ratio;
      if (!Number.isNaN(cssWidth)) fitCanvas();
    },
    beginFrame: () => multisampled.bind(canvas.width, canvas.height),
    endFrame: () => multisampled.resolve(canvas.width, canvas.height),
    isContextLost: () => gl.isContextLost(),
    compile(sources) {
      for (const source of sources) if (!started.has(source)) started.set(source, start(source));
    },
    compiled: () => programsCompiled(gl, parallel, [...started.values()].map(({ program }) => program)),
    replaceObjects(next) {
      release();
      uploadOrDispose(next);
    },
    dispose,
  };
}

/** A multisampled colour buffer the size of the canvas, made when first drawn into. */
function createMultisampleTarget(gl: WebGL2RenderingContext, allowed: boolean) {
  // The canvas has no alpha, so its buffer counts as RGB8; resolving needs the same format.
  const samples = allowed ? Math.min(4, gl.getParameter(gl.MAX_SAMPLES) as number) : 0;
  let enabled = samples > 1;
  let framebuffer: WebGLFramebuffer | null = null;
  let renderbuffer: WebGLRenderbuffer | null = null;
  let width = 0;
  let height = 0;
  const release = () => {
    if (framebuffer) gl.deleteFramebuffer(framebuffer);
    if (renderbuffer) gl.deleteRenderbuffer(renderbuffer);
    forget();
  };
  const forget = () => {
    framebuffer = null;
    renderbuffer = null;
    width = 0;
    height = 0;
  };
  return {
    enable(on: boolean) {
      const next = on && samples > 1;
      if (next === enabled) return;
      enabled = next;
      if (!enabled) release();
    },
    bind(w: number, h: number) {
      if (!enabled) return;
      if (!framebuffer) {
        framebuffer = gl.createFramebuffer();
        renderbuffer = gl.createRenderbuffer();
        gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
        gl.bindRenderbuffer(gl.RENDERBUFFER, renderbuffer);
        gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.RENDERBUFFER, renderbuffer);
      }
      gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
      if (w !== width || h !== height) {
        width = w;
        height = h;
        gl.bindRenderbuffer(gl.RENDERBUFFER, renderbuffer);
        gl.renderbufferStorageMultisample(gl.RENDERBUFFER, samples, gl.RGB8, w, h);
      }
    },
    resolve(w: number, h: number) {
      if (!enabled) return;
      gl.bindFramebuffer(gl.READ_FRAMEBUFFER, framebuffer);
      gl.bindFramebuffer(gl.DRAW_FRAMEBUFFER, null);
      gl.blitFramebuffer(0, 0, w, h, 0, 0, w, h, gl.COLOR_BUFFER_BIT, gl.NEAREST);
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    },
    release,
    forget,
  };
}

/** Adds source colour × source alpha to what is drawn (and source alpha to alpha). */
export function blendAdditively(gl: WebGL2RenderingContext): void {
  gl.enable(gl.BLEND);
  gl.blendEquation(gl.FUNC_ADD);
  gl.blendFuncSeparate(gl.SRC_ALPHA, gl.ONE, gl.ONE, gl.ONE);
}

function attachShader(gl: WebGL2RenderingContext, program: WebGLProgram, type: GLenum, source: string): WebGLShader {
  const shader = gl.createShader(type)!;
  gl.shaderSource(shader, source);
  gl.compileShader(shader);
  gl.attachShader(program, shader);
  return shader;
}

function linkFailure(
  gl: WebGL2RenderingContext,
  name: string,
  program: WebGLProgram,
  vertex: WebGLShader,
  fragment: WebGLShader,
): string {
  if (gl.isContextLost()) return CONTEXT_LOST;
  for (const [stage, shader] of [['vertex', vertex], ['fragment', fragment]] as const) {
    if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) {
      return `${name}: the ${stage} shader did not compile: ${gl.getShaderInfoLog(shader)?.trim()}`;
    }
  }
  return `${name}: the program did not link: ${gl.getProgramInfoLog(program)?.trim()}`;
}
