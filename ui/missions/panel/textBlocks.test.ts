import { describe, expect, it } from 'vitest';
import { LINES_PER_BLOCK, textBlocks } from './textBlocks';

const lines = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => `line ${from + i}\n`).join('');

describe('a growing text in blocks of lines', () => {
  it.each<[string, string, number]>([
    ['empty', '', 1],
    ['one line, no newline', 'only line', 1],
    ['a block of lines exactly', lines(1, LINES_PER_BLOCK), 2],
    ['a block and the start of a line', `${lines(1, LINES_PER_BLOCK)}next`, 2],
    ['blank lines and a trailing one', `a\n\n\n${lines(1, 2 * LINES_PER_BLOCK)}\n`, 3],
    ['a long line without newlines', 'word '.repeat(5000), 1],
  ])('%s: blocks of whole lines that join to the text', (_case, text, count) => {
    const { blocks, done } = textBlocks(text);
    expect(blocks.join('')).toBe(text);
    expect(blocks).toHaveLength(count);
    expect(done).toBe(blocks.slice(0, -1).join(''));
    for (const block of blocks.slice(0, -1)) expect(block.match(/\n/g)).toHaveLength(LINES_PER_BLOCK);
  });

  it('keeps the finished blocks while the text grows, and cuts a text that replaced it afresh', () => {
    const two = 2 * LINES_PER_BLOCK;
    const first = textBlocks(`${lines(1, two + 6)}line ${two + 7}`);
    const grown = textBlocks(`${lines(1, two + 7)}line ${two + 8}`, first);
    expect(grown.blocks).toHaveLength(3);
    expect(grown.blocks[0]).toBe(first.blocks[0]);
    expect(grown.blocks[1]).toBe(first.blocks[1]);
    expect(grown.blocks[2]).toBe(`${lines(two + 1, two + 7)}line ${two + 8}`);

    const replaced = textBlocks(`The final version.\n${lines(1, 40)}`, grown);
    expect(replaced.blocks.join('')).toBe(`The final version.\n${lines(1, 40)}`);
    expect(replaced.blocks[0]).toBe(`The final version.\n${lines(1, LINES_PER_BLOCK - 1)}`);
  });
});
