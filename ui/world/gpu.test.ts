import { describe, expect, it, vi } from 'vitest';
import { programsCompiled } from './gpu';

const COMPLETION_STATUS_KHR = 0x91b1 as const;
const parallel = { COMPLETION_STATUS_KHR };

/** A driver whose programs answer the completion query with the given status. */
function driver(statuses: (boolean | null)[]) {
  const programs = statuses.map(() => ({}) as WebGLProgram);
  const getProgramParameter = vi.fn((program: WebGLProgram, parameter: GLenum) => {
    expect(parameter).toBe(COMPLETION_STATUS_KHR);
    return statuses[programs.indexOf(program)];
  });
  return { gl: { getProgramParameter } as unknown as WebGL2RenderingContext, programs, getProgramParameter };
}

describe('programsCompiled', () => {
  it('is true at once without the extension, never asking the driver (asking would wait for it)', () => {
    const { gl, programs, getProgramParameter } = driver([false, false]);
    expect(programsCompiled(gl, null, programs)).toBe(true);
    expect(getProgramParameter).not.toHaveBeenCalled();
  });

  it.each([
    ['every program done', [true, true], true],
    ['one still compiling', [true, false], false],
    ['none started', [], true],
    ['a lost context, whose loss the upload then reports', [null, null], true],
  ])('with the extension: %s', (_, statuses, compiled) => {
    const { gl, programs } = driver(statuses);
    expect(programsCompiled(gl, parallel, programs)).toBe(compiled);
  });
});
