// The store's live texts and tools, as snapshots hold them. A snapshot is made for every streamed
// piece and views keep the one they rendered, so every version must stay as it was; a plain copy
// of the map per piece costs one to three kilobytes with a dozen steps open. A version here is
// instead one small link on the version before it, and every few changes the links are folded
// into a fresh map.

interface Change {
  readonly key: string;
  /** Undefined: the key was removed. */
  readonly text: string | undefined;
  readonly earlier: Change | undefined;
}

/** Links a version may have before they are folded; reads walk at most this many. */
const FOLD_AFTER = 16;

function fold(base: ReadonlyMap<string, string>, newest: Change | undefined): Map<string, string> {
  const changes: Change[] = [];
  for (let change = newest; change; change = change.earlier) changes.push(change);
  const map = new Map(base);
  for (let i = changes.length - 1; i >= 0; i--) {
    const { key, text } = changes[i];
    if (text === undefined) map.delete(key);
    else map.set(key, text);
  }
  return map;
}

/** An immutable map of texts; `with` gives the next version. */
export class TextMap implements ReadonlyMap<string, string> {
  static readonly EMPTY = new TextMap(new Map(), undefined, 0, 0);
  /** The folded map, made once when the version is iterated. */
  private whole: ReadonlyMap<string, string> | undefined;

  private constructor(
    private readonly base: ReadonlyMap<string, string>,
    private readonly newest: Change | undefined,
    private readonly links: number,
    readonly size: number,
  ) {}

  get(key: string): string | undefined {
    for (let change = this.newest; change; change = change.earlier) if (change.key === key) return change.text;
    return this.base.get(key);
  }

  has(key: string): boolean {
    return this.get(key) !== undefined;
  }

  /** A version with the key's text set, or removed when `text` is undefined. */
  with(key: string, text: string | undefined): TextMap {
    const had = this.has(key);
    if (!had && text === undefined) return this;
    const size = this.size + (text === undefined ? -1 : had ? 0 : 1);
    const newest: Change = { key, text, earlier: this.newest };
    if (this.links + 1 < FOLD_AFTER) return new TextMap(this.base, newest, this.links + 1, size);
    return new TextMap(fold(this.base, newest), undefined, 0, size);
  }

  private asMap(): ReadonlyMap<string, string> {
    if (this.newest === undefined) return this.base;
    this.whole ??= fold(this.base, this.newest);
    return this.whole;
  }

  forEach(callback: (text: string, key: string, map: ReadonlyMap<string, string>) => void, thisArg?: unknown): void {
    this.asMap().forEach((text, key) => callback.call(thisArg, text, key, this));
  }

  entries(): MapIterator<[string, string]> {
    return this.asMap().entries();
  }

  keys(): MapIterator<string> {
    return this.asMap().keys();
  }

  values(): MapIterator<string> {
    return this.asMap().values();
  }

  [Symbol.iterator](): MapIterator<[string, string]> {
    return this.entries();
  }
}
