// A text that grows while a step streams, cut into blocks of whole lines for the screen. Laid out
// apart, a block that is done is not laid out again when a piece comes in, nor compared again
// when the view renders: only the last block changes. A block that ends in a newline followed by
// the next block reads and looks as the one text would.

export const LINES_PER_BLOCK = 32;

export interface TextBlocks {
  /** The blocks in order; all but the last hold LINES_PER_BLOCK lines, each with its newline. */
  readonly blocks: readonly string[];
  /** The blocks before the last, joined. */
  readonly done: string;
}

const NONE: TextBlocks = { blocks: [''], done: '' };

/** Where the `count`-th line feed from `from` ends, or -1 when the text has fewer. */
function afterLines(text: string, from: number, count: number): number {
  let at = from;
  for (let line = 0; line < count; line++) {
    const feed = text.indexOf('\n', at);
    if (feed === -1) return -1;
    at = feed + 1;
  }
  return at;
}

/** The text's blocks; those of `earlier` that are done are kept (the same strings) while the text
 * only grew at its end, so its earlier blocks need no cutting or comparing again. */
export function textBlocks(text: string, earlier: TextBlocks = NONE): TextBlocks {
  const grew = text.startsWith(earlier.done);
  const blocks = grew ? earlier.blocks.slice(0, -1) : [];
  let done = grew ? earlier.done : '';
  for (let end = afterLines(text, done.length, LINES_PER_BLOCK); end !== -1; end = afterLines(text, done.length, LINES_PER_BLOCK)) {
    const block = text.slice(done.length, end);
    blocks.push(block);
    done += block;
  }
  blocks.push(text.slice(done.length));
  return { blocks, done };
}
