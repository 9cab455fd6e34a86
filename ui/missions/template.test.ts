import { describe, expect, it } from 'vitest';
import { fillTemplate } from './template';

const variables = { task: 'Find leads', brief: 'B', 'step-2': 'two', _private: 'under', x9: '9', empty: null };

describe('fillTemplate', () => {
  it.each([
    ['a known name', 'Do: {{task}}.', 'Do: Find leads.'],
    ['every occurrence', '{{brief}}/{{brief}}', 'B/B'],
    ['spaces inside the braces leave it unchanged', 'Do: {{ task }}', 'Do: {{ task }}'],
    ['an unknown name becomes empty', '[{{context}}]', '[]'],
    ['a null variable becomes empty', '[{{empty}}]', '[]'],
    ['hyphens after the first character', '{{step-2}}', 'two'],
    ['a leading hyphen is not a name', '{{-task}}', '{{-task}}'],
    ['underscore and digit may start a name', '{{_private}} {{x9}} {{9}}', 'under 9 '],
    ['names from the object prototype are not variables', '[{{constructor}}][{{toString}}]', '[][]'],
    ['single braces and other text stay', '{task} {{task} {{{task}}}', '{task} {{task} {Find leads}'],
  ])('%s', (_, template, filled) => {
    expect(fillTemplate(template, variables)).toBe(filled);
  });

  it('fills in one pass: inserted text is never read as a placeholder or a replacement pattern', () => {
    expect(fillTemplate('{{a}} {{b}}', { a: '{{b}}', b: '$& $1 $$' })).toBe('{{b}} $& $1 $$');
  });
});
