// Cuts streaming reply text into pieces that can be synthesised one by one while more arrives.

export interface SpeechSplit {
  /** Cleaned pieces, in order, ready to speak. */
  pieces: string[];
  /** Uncleaned text after the last cut, to prepend to what arrives next. */
  rest: string;
}

// A sentence mark followed by white space (the space stays with what follows), or a newline.
const CUT = /[.!?](?=\s)|\n/g;
// Shortest beginning of at least 16 characters that ends in a clause mark followed by white space.
const EAGER_CLAUSE = /^[\s\S]{15,}?[,;:](?=\s)/;
const EAGER_TEN_WORDS = /^\S+(?:\s+\S+){9}(?=\s)/;
const MARKUP = /[*_`#>-]/g;

export function splitForSpeech(text: string, final: boolean, eager: boolean): SpeechSplit {
  const raw: string[] = [];
  let start = 0;
  for (const cut of text.matchAll(CUT)) {
    const end = cut.index + cut[0].length;
    raw.push(text.slice(start, end));
    start = end;
  }
  let rest = text.slice(start);

  if (eager && !final && raw.length === 0) {
    const early = EAGER_CLAUSE.exec(rest) ?? EAGER_TEN_WORDS.exec(rest);
    if (early) {
      raw.push(early[0]);
      rest = rest.slice(early[0].length + 1);
    }
  }

  if (final && rest.trim() !== '') {
    raw.push(rest);
    rest = '';
  }

  const pieces = raw.map((piece) => piece.replace(MARKUP, ' ').trim()).filter((piece) => piece.length > 1);
  return { pieces, rest };
}
