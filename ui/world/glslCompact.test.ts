import { describe, expect, it } from 'vitest';
import { compactGlsl, compactGlslIn } from './glslCompact';
import { ORB_FRAGMENT_SHADER, ORB_VERTEX_SHADER } from './orb';

describe('compactGlsl', () => {
  it.each([
    ['comments, indentation and blank lines', '#version 300 es\n  // why\n\n  float a = 1.0; // note\n', '#version 300 es\nfloat a=1.0;\n'],
    ['spaces around operators', 'vec3 k = n * (1.0 + 0.06 * m) - tg1 / 2.0;', 'vec3 k=n*(1.0+0.06*m)-tg1/2.0;'],
    ['signs that would join', 'float d = a - -b + +c;', 'float d=a - -b + +c;'],
    ['a negative argument', 'vec3 l = normalize(vec3(-0.65, -0.45, 0.6));', 'vec3 l=normalize(vec3(-0.65,-0.45,0.6));'],
    ['a loop header', 'for (int i = 0; i < 4; i++) {', 'for(int i=0;i<4;i++){'],
    ['preprocessor lines', '#define F (x)\n#version 300 es', '#define F (x)\n#version 300 es'],
    ['a line with an interpolation', '${direction} float vRim;\n${SMOOTH_STEP}', '${direction} float vRim;\n${SMOOTH_STEP}'],
    ['the first and last line breaks', '\nlayout(std140) uniform Orb {\n  mat4 m;\n};\n', '\nlayout(std140)uniform Orb{\nmat4 m;\n};\n'],
  ])('%s', (_, source, compacted) => {
    expect(compactGlsl(source)).toBe(compacted);
  });

  it('rewrites only the literals marked as shaders in a module', () => {
    const module = 'const A = /* glsl */ `\n  float a = 1.0;\n`;\nconst B = `  keep  = me `;';
    expect(compactGlslIn(module)).toBe('const A = /* glsl */ `\nfloat a=1.0;\n`;\nconst B = `  keep  = me `;');
  });

  // Spaces a GLSL tokenizer needs stay: between words, and in every line the build cannot read.
  it('keeps the words of the real shaders apart', () => {
    const words = (text: string) => text.replace(/\/\/.*/g, '').match(/[\w.$]+/g);
    for (const shader of [ORB_VERTEX_SHADER, ORB_FRAGMENT_SHADER]) {
      const compacted = compactGlsl(shader);
      expect(words(compacted)).toEqual(words(shader));
      expect(compacted.length).toBeLessThan(shader.length * 0.85);
    }
  });
});
