// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { readRunEvents } from './runStream';

/** A body that hands out exactly one piece per read, so the chunks the reader sees are these pieces. */
function piecewise(pieces: (string | Uint8Array)[]) {
  let delivered = 0;
  const encoder = new TextEncoder();
  const body = new ReadableStream<Uint8Array>(
    {
      pull(controller) {
        if (delivered === pieces.length) return controller.close();
        const piece = pieces[delivered++];
        controller.enqueue(typeof piece === 'string' ? encoder.encode(piece) : piece);
      },
    },
    // Nothing is read ahead: a piece leaves only when the reader asks for it.
    { highWaterMark: 0 },
  );
  return { body, delivered: () => delivered };
}

const delta = (piece: string) => `data: ${JSON.stringify({ event: 'message.delta', delta: piece })}\n`;
const euro = new TextEncoder().encode(delta('€5'));
const euroSplit = euro.indexOf(0xe2) + 1;

describe('reading a run stream in chunks', () => {
  it.each<[string, (string | Uint8Array)[], [string, number][]]>([
    [
      'a line split across chunks is handled once, when its newline arrives',
      ['data: {"event":"message.del', 'ta","delta":"Hal"}', '\n' + delta('lo')],
      [
        ['Hal', 3],
        ['lo', 3],
      ],
    ],
    ['a line that grows over many chunks is joined up', ['da', 'ta: {"delta":', '"x"', '}', '\n'], [['x', 5]]],
    ['a character split across chunks is decoded whole', [euro.subarray(0, euroSplit), euro.subarray(euroSplit)], [['€5', 2]]],
    ['an unfinished last line is never handled', [delta('a'), 'data: {"delta":"b"}'], [['a', 1]]],
  ])('%s', async (_, pieces, handled) => {
    const { body, delivered } = piecewise(pieces);
    // Each payload with the number of pieces the reader had taken when it was handled.
    const seen: [string, number][] = [];
    await readRunEvents(body, (payload) => void seen.push([(payload as { delta: string }).delta, delivered()]));
    expect(seen).toEqual(handled);
    expect(delivered()).toBe(pieces.length);
  });

  it('takes no more pieces once an event gives the result', async () => {
    const { body, delivered } = piecewise([delta('a'), delta('stop'), delta('never read')]);
    const result = await readRunEvents(body, (payload) => ((payload as { delta: string }).delta === 'stop' ? 'done' : undefined));
    expect(result).toBe('done');
    expect(delivered()).toBe(2);
  });
});

describe('payloads', () => {
  // The streamed words' usual forms are read without JSON.parse; every payload must still come out
  // exactly as JSON.parse reads it, and one that it refuses must not come out at all.
  const payloads = [
    '{"event":"message.delta","delta":"Hallo"}',
    '{"event": "message.delta", "delta": "Hallo"}',
    '{"event":"message.delta","delta":""}',
    '{"event":"message.delta","delta":"€ — 😀"}',
    '{"event":"message.delta","delta":"say \\"hi\\""}',
    '{"event":"message.delta","delta":"line\\nbreak \\u00e9"}',
    '{"event":"message.delta","delta":"raw\ttab"}',
    '{"event":"message.delta","delta":"x"}  \r',
    '{"event":"message.delta","delta":"x"} junk',
    '{"event":"message.delta","delta":"x"',
    '{"event":"message.delta","delta":"x}',
    '{"event":"message.delta","delta":"x","run_id":"r1"}',
    '{"event":"message.delta","delta":7}',
    '{"event":"message.deltas","delta":"x"}',
    '[DONE]',
  ];

  it('reads each as JSON.parse does, and skips what it refuses', async () => {
    const expected = payloads.flatMap((payload) => {
      try {
        return [JSON.parse(payload.trim()) as unknown];
      } catch {
        return [];
      }
    });
    const { body } = piecewise(payloads.map((payload) => `data: ${payload}\n\n`));
    const seen: unknown[] = [];
    await readRunEvents(body, (payload) => void seen.push(payload));
    expect(seen).toStrictEqual(expected);
    expect(seen.map((payload) => Object.keys(payload as object))).toEqual(expected.map((payload) => Object.keys(payload as object)));
    expect(seen).toHaveLength(payloads.length - 5);
  });
});
