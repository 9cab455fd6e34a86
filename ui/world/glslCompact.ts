// Shader sources are written to be read, but shipped in the start-up script: the build takes out
// their comments, indentation, blank lines and the spaces around operators. Runs on the template
// literals marked `/* glsl */`, interpolations (`${...}`) included as they are.
import type { Plugin } from 'vite';

/** Spaces around these never matter in GLSL. */
const PUNCTUATION = /\s*([=,;(){}*/<>?:!&|[\]])\s*/g;
// A binary plus or minus loses its spaces unless that would join two signs ("a - -b").
const SPACED_SIGN = /(?<![+-])\s*([+-])\s+(?![+-])/g;

function compactLine(line: string): string {
  const code = line.replace(/\/\/.*/, '').trim();
  // Preprocessor lines keep their spaces ("#define F (x)" is not "#define F(x)"), and so do lines
  // with an interpolation, whose braces are not the shader's.
  if (code.startsWith('#') || code.includes('${')) return code;
  return code.replace(SPACED_SIGN, '$1').replace(PUNCTUATION, '$1');
}

/** The literal's text between its backticks, compacted; its first and last line break stay. */
export function compactGlsl(literal: string): string {
  const lines = literal.split('\n').map(compactLine);
  if (lines.length < 3) return lines.join('\n');
  const inner = lines.slice(1, -1).filter((line) => line !== '');
  return [lines[0], ...inner, lines.at(-1)].join('\n');
}

const MARKED_LITERAL = /\/\* glsl \*\/ `([^`]*)`/g;

/** A module's source with every marked shader literal compacted. */
export function compactGlslIn(source: string): string {
  return source.replace(MARKED_LITERAL, (_, literal: string) => `/* glsl */ \`${compactGlsl(literal)}\``);
}

/** For Vite: the build, the dev server and the browser tests' module server all serve compacted shaders. */
export const compactShaders: Plugin = {
  name: 'compact-shaders',
  enforce: 'pre',
  transform: {
    filter: { id: /\.ts$/, code: '/* glsl */' },
    handler: (code) => ({ code: compactGlslIn(code), map: null }),
  },
};
