const DATA_FIELD = 'data:';

/**
 * Reads a run's event stream and hands the JSON payload of every complete "data:" line to
 * `onEvent`, in stream order. Reading stops at the first payload for which `onEvent` answers a
 * result (lines after it, even in the same chunk, are never looked at) or when the stream ends;
 * either way the stream is released. An unfinished last line is never handled.
 */
export async function readRunEvents<T>(
  body: ReadableStream<Uint8Array>,
  onEvent: (payload: unknown) => T | undefined,
): Promise<T | undefined> {
  const reader = body.getReader();
  // One decoder in streaming mode keeps a character split between chunks whole.
  const decoder = new TextDecoder();
  let pending = '';
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) return undefined;
      const text = pending + decoder.decode(value, { stream: true });
      let start = 0;
      // `pending` holds no newline, so the search can begin after it.
      let end = text.indexOf('\n', pending.length);
      while (end !== -1) {
        if (text.startsWith(DATA_FIELD, start)) {
          const payload = parsePayload(text.slice(start + DATA_FIELD.length, end));
          if (payload !== SKIPPED) {
            const result = onEvent(payload);
            if (result !== undefined) return result;
          }
        }
        start = end + 1;
        end = text.indexOf('\n', start);
      }
      pending = start === 0 ? text : text.slice(start);
    }
  } finally {
    reader.cancel().catch(() => {});
  }
}

const SKIPPED = Symbol('skipped');

function parsePayload(raw: string): unknown {
  try {
    return JSON.parse(raw.trim());
  } catch {
    // Keep-alives such as "[DONE]" are not JSON and must not end the run.
    return SKIPPED;
  }
}
