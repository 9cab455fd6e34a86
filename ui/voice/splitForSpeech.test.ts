import { describe, expect, it } from 'vitest';
import { splitForSpeech } from './splitForSpeech';

const tenWords = 'one two three four five six seven eight nine ten';

describe('splitForSpeech', () => {
  it.each([
    // text, final, eager, pieces, rest
    ['Version 3.5 is out. Next', false, false, ['Version 3.5 is out.'], ' Next'],
    ['Hello there. How are you? Fine', false, false, ['Hello there.', 'How are you?'], ' Fine'],
    ['Hello there. How are you? Fine', true, false, ['Hello there.', 'How are you?', 'Fine'], ''],
    ['Well, I think that is fine and good, yes ', false, true, ['Well, I think that is fine and good,'], 'yes '],
    ['**Bold** item - dash.', true, false, ['Bold   item   dash.'], ''],
    ['**Bold** item - dash.', false, false, [], '**Bold** item - dash.'],
    ['Wait!  Really? ', false, false, ['Wait!', 'Really?'], ' '],
    ['First line\nSecond', false, false, ['First line'], 'Second'],
    ['Done.\n-\n# x\nok', false, false, ['Done.'], 'ok'],
    ['It costs 3.5 euro', false, false, [], 'It costs 3.5 euro'],
    ['Really?', false, false, [], 'Really?'],
    ['   \n', true, false, [], ''],
    ['Tail only   ', true, false, ['Tail only'], ''],
    ['  ', true, false, [], '  '],
  ])('%j final=%s eager=%s', (text, final, eager, pieces, rest) => {
    expect(splitForSpeech(text, final, eager)).toEqual({ pieces, rest });
  });

  describe('eager first piece', () => {
    it.each([
      ['clause mark needs 16 characters', 'Yes, so: we are going there; now ', ['Yes, so: we are going there;'], 'now '],
      ['clause mark must be followed by white space', 'Well, I think that is fine and good,', [], 'Well, I think that is fine and good,'],
      ['ten words then white space', `${tenWords} eleven`, [tenWords], 'eleven'],
      ['ten words need white space after them', tenWords, [], tenWords],
      ['nine words are not enough', 'one two three four five six seven eight nine ', [], 'one two three four five six seven eight nine '],
      ['rest must start with a word', ` ${tenWords} eleven`, [], ` ${tenWords} eleven`],
      ['a sentence end wins over eager cutting', `Hi. ${tenWords} eleven`, ['Hi.'], ` ${tenWords} eleven`],
    ])('%s', (_case, text, pieces, rest) => {
      expect(splitForSpeech(text, false, true)).toEqual({ pieces, rest });
    });

    it('is not tried when the text is final', () => {
      expect(splitForSpeech('Well, I think that is fine and good, yes ', true, true)).toEqual({
        pieces: ['Well, I think that is fine and good, yes'],
        rest: '',
      });
    });
  });

  it('never loses text across successive calls', () => {
    const stream = ['Hel', 'lo there. How', ' are you?\nI am', ' fine', ', thanks.'];
    let buffer = '';
    const spoken: string[] = [];
    for (const delta of stream) {
      const { pieces, rest } = splitForSpeech(buffer + delta, false, false);
      spoken.push(...pieces);
      buffer = rest;
    }
    spoken.push(...splitForSpeech(buffer, true, false).pieces);
    expect(spoken).toEqual(['Hello there.', 'How are you?', 'I am fine, thanks.']);
  });
});
