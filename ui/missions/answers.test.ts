import { describe, expect, it } from 'vitest';
import { DEFAULT_REVIEWER_TASK, extractDeliverable, parsePlan } from './answers';

const brief = 'Find 20 Dutch OnlyFans management agencies that could use Tandeo, ranked by fit.';
const fullPlan = {
  title: 'Twenty agencies',
  summary: 'Research, rank, write openers.',
  deliverable: 'ranked table',
  researcher: 'List agencies.',
  strategist: 'Set the ranking.',
  builder: 'Write the table.',
  reviewer: 'Check every row.',
};
const fallback = {
  title: brief.slice(0, 50),
  summary: '',
  deliverable: 'markdown document',
  researcher: null,
  strategist: null,
  builder: brief,
  reviewer: DEFAULT_REVIEWER_TASK,
};
const json = (value: unknown) => JSON.stringify(value, null, 2);

describe('parsePlan', () => {
  it.each<[string, string, boolean, object]>([
    ['a bare object', json(fullPlan), true, fullPlan],
    ['an object inside prose', `Here is the plan:\n${json(fullPlan)}\nGood luck!`, true, fullPlan],
    ['a fenced block', `Plan:\n\`\`\`json\n${json(fullPlan)}\n\`\`\``, true, fullPlan],
    ['a "{" in the prose before the JSON', `Use {braces} sparingly. ${json(fullPlan)}`, false, fallback],
    ['no JSON at all', 'I could not make a plan.', false, fallback],
    ['only a closing brace before an opening one', '} then {', false, fallback],
    ['a missing builder', json({ ...fullPlan, builder: undefined }), false, fallback],
    ['a blank builder', json({ ...fullPlan, builder: '  \n ' }), false, fallback],
    ['a builder that is not text', json({ ...fullPlan, builder: 7 }), false, fallback],
    [
      'only a builder: every default',
      json({ builder: ' Write it. ' }),
      true,
      { ...fallback, builder: 'Write it.' },
    ],
    [
      'a null strategist, blank fields and surrounding spaces',
      json({ ...fullPlan, title: ' ', summary: ' Short. ', strategist: null, reviewer: '', deliverable: 3 }),
      true,
      { ...fullPlan, title: brief.slice(0, 50), summary: 'Short.', strategist: null, reviewer: DEFAULT_REVIEWER_TASK, deliverable: 'markdown document' },
    ],
  ])('%s', (_, answer, parsed, plan) => {
    expect(parsePlan(answer, brief)).toEqual({ parsed, plan });
  });

  it('cuts the title from the brief at 50 characters, never inside a character', () => {
    expect(parsePlan('', 'x'.repeat(49) + '😀 and more').plan.title).toBe('x'.repeat(49) + '😀');
    expect(parsePlan('', 'Short brief').plan.title).toBe('Short brief');
  });
});

describe('extractDeliverable', () => {
  it.each([
    ['everything after the heading, trimmed', 'Notes: fine.\n\n## Final deliverable\n\n# Report\nBody.\n', '# Report\nBody.'],
    ['the heading in any case with spaces around', 'x\n##   FINAL Deliverable  \r\nBody', 'Body'],
    ['the heading without a space after the hashes', '##final deliverable\nBody', 'Body'],
    ['only the first heading counts', '## Final deliverable\nA\n## Final deliverable\nB', 'A\n## Final deliverable\nB'],
    ['a heading with nothing after it gives empty text', 'Notes.\n## Final deliverable\n  \n', ''],
    ['a heading as the last line gives empty text', 'Notes.\n## Final deliverable', ''],
    ['no heading: the whole review', 'Looks good.\nNo changes.', 'Looks good.\nNo changes.'],
    ['three hashes are not the heading', '### Final deliverable\nBody', '### Final deliverable\nBody'],
    ['more words on the line are not the heading', '## Final deliverable (v2)\nBody', '## Final deliverable (v2)\nBody'],
    ['the words inside a line are not the heading', 'See ## Final deliverable\nBody', 'See ## Final deliverable\nBody'],
  ])('%s', (_, review, deliverable) => {
    expect(extractDeliverable(review)).toBe(deliverable);
  });
});
