const DATA_FIELD = 'data:';
const LINE_FEED = 10;

/**
 * Reads a run's event stream and hands the JSON payload of every complete "data:" line to
 * `onEvent`, in stream order. Reading stops at the first payload for which `onEvent` answers a
 * result (lines after it, even in the same chunk, are never looked at) or when the stream ends;
 * either way the stream is released. An unfinished last line is never handled. `onBytes` hears of
 * every chunk, so an idle deadline can wait for the next one.
 */
export async function readRunEvents<T>(
  body: ReadableStream<Uint8Array>,
  onEvent: (payload: unknown) => T | undefined,
  onBytes: () => void = () => {},
): Promise<T | undefined> {
  const reader = body.getReader();
  // One decoder in streaming mode keeps a character split between chunks whole.
  const decoder = new TextDecoder();
  const lines = new DataLines(onEvent);
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) return undefined;
      onBytes();
      if (lines.push(decoder.decode(value, { stream: true }))) return lines.result;
    }
  } finally {
    reader.cancel().catch(() => {});
  }
}

/** Cuts decoded text into lines. Kept apart from the reading loop, since a plain function's hot
 * loop is optimised better than one inside an async function. */
class DataLines<T> {
  /** The start of a line whose newline has not arrived yet. */
  private pending = '';
  result: T | undefined;

  constructor(private readonly onEvent: (payload: unknown) => T | undefined) {}

  /** Handles every line the text completes; true once `onEvent` has answered a result. */
  push(decoded: string): boolean {
    const { pending } = this;
    const firstEnd = decoded.indexOf('\n');
    if (firstEnd === -1) {
      // A line that grows over many chunks is only joined up once its newline arrives.
      this.pending = pending + decoded;
      return false;
    }
    // join, unlike +, yields a flat string, which the scan below reads several times per line.
    const text = pending === '' ? decoded : [pending, decoded].join('');
    let start = 0;
    let end = pending.length + firstEnd;
    while (end !== -1) {
      if (isDataLine(text, start)) {
        const payload =
          readPlainDelta(text, start + DATA_FIELD.length, end) ??
          parsePayload(text.slice(start + DATA_FIELD.length, end));
        if (payload !== SKIPPED) {
          this.result = this.onEvent(payload);
          if (this.result !== undefined) return true;
        }
      }
      start = end + 1;
      // Events are separated by a blank line; stepping over it saves a search per event.
      if (text.charCodeAt(start) === LINE_FEED) start++;
      end = text.indexOf('\n', start);
    }
    this.pending = text.slice(start);
    return false;
  }
}

// Code by code rather than startsWith: this runs for every line and stays inlined.
function isDataLine(text: string, at: number): boolean {
  return (
    text.charCodeAt(at) === 100 && // d
    text.charCodeAt(at + 1) === 97 && // a
    text.charCodeAt(at + 2) === 116 && // t
    text.charCodeAt(at + 3) === 97 && // a
    text.charCodeAt(at + 4) === 58 // :
  );
}

/** The streamed words' event as the Core writes it, compact or spaced; anything else goes to JSON.parse. */
const DELTA_OPENINGS = ['{"event":"message.delta","delta":"', '{"event": "message.delta", "delta": "'];
const QUOTE = 34;
const BACKSLASH = 92;
const CLOSING_BRACE = 125;

/**
 * The payload of text[from, end) when it is a "message.delta" event whose delta needs no unescaping,
 * read without JSON.parse, which costs most of the time per event; the object is the one JSON.parse
 * would give. Undefined for anything else, which is then parsed as usual.
 */
function readPlainDelta(text: string, from: number, end: number): { event: string; delta: string } | undefined {
  if (text.charCodeAt(from) === 32) from++;
  const opening = DELTA_OPENINGS.find((candidate) => text.startsWith(candidate, from));
  if (opening === undefined) return undefined;
  const deltaStart = from + opening.length;
  let at = deltaStart;
  for (; at < end; at++) {
    const code = text.charCodeAt(at);
    if (code === QUOTE) break;
    // Escapes and raw control characters (which JSON refuses) take the full parser.
    if (code === BACKSLASH || code < 32) return undefined;
  }
  if (at + 1 >= end || text.charCodeAt(at + 1) !== CLOSING_BRACE) return undefined;
  for (let rest = at + 2; rest < end; rest++) {
    const code = text.charCodeAt(rest);
    if (code !== 32 && code !== 9 && code !== 13) return undefined;
  }
  return { event: 'message.delta', delta: text.slice(deltaStart, at) };
}

const SKIPPED = Symbol('skipped');

/** The payload trimmed of white space and parsed; JSON.parse already skips the usual spaces and
 * the carriage return, so trimming (a copy) is only tried when that first attempt fails. */
function parsePayload(raw: string): unknown {
  try {
    return JSON.parse(raw);
  } catch {
    const trimmed = raw.trim();
    if (trimmed === raw) return SKIPPED;
    try {
      return JSON.parse(trimmed);
    } catch {
      // Keep-alives such as "[DONE]" are not JSON and must not end the run.
      return SKIPPED;
    }
  }
}
