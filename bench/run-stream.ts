// Throughput of the run-stream reader next to eventsource-parser on the same bytes: a long run of
// "message.delta" events arriving in 16 KB chunks, every payload parsed as JSON by both.
import { createParser } from 'eventsource-parser';
import { readRunEvents } from '../ui/services/runStream.ts';

const EVENTS = 200_000;
const CHUNK_BYTES = 16 * 1024;
const ROUNDS = 9;

const words = ['Goedemorgen', ' Dorin', ',', ' de', ' omzet', ' van', ' vandaag', ' is', ' €1,235', ' —', ' 12%', ' meer', '.\n'];

function streamBytes(): Uint8Array {
  let text = '';
  for (let i = 0; i < EVENTS; i++) {
    text += `data: ${JSON.stringify({ event: 'message.delta', delta: words[i % words.length] })}\n\n`;
  }
  return new TextEncoder().encode(text);
}

function chunksOf(bytes: Uint8Array): Uint8Array[] {
  const chunks: Uint8Array[] = [];
  for (let at = 0; at < bytes.length; at += CHUNK_BYTES) chunks.push(bytes.subarray(at, at + CHUNK_BYTES));
  return chunks;
}

function streamOf(chunks: Uint8Array[]): ReadableStream<Uint8Array> {
  let next = 0;
  return new ReadableStream({
    pull(controller) {
      if (next < chunks.length) controller.enqueue(chunks[next++]);
      else controller.close();
    },
  });
}

async function ourReader(chunks: Uint8Array[]): Promise<number> {
  let events = 0;
  await readRunEvents(streamOf(chunks), (payload) => {
    if ((payload as { event?: unknown }).event === 'message.delta') events++;
    return undefined;
  });
  return events;
}

async function eventsourceParser(chunks: Uint8Array[]): Promise<number> {
  let events = 0;
  const parser = createParser({
    onEvent(message) {
      // Like our reader, a real consumer must skip payloads that are not JSON, such as [DONE].
      try {
        const payload = JSON.parse(message.data) as { event?: unknown };
        if (payload.event === 'message.delta') events++;
      } catch {
        return;
      }
    },
  });
  const reader = streamOf(chunks).getReader();
  const decoder = new TextDecoder();
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    parser.feed(decoder.decode(value, { stream: true }));
  }
  return events;
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const readers = [
  ['run-stream reader', ourReader],
  ['eventsource-parser', eventsourceParser],
] as const;

const bytes = streamBytes();
const chunks = chunksOf(bytes);
// Warm both up before timing so neither pays for compilation in its figures.
for (const [, read] of readers) await read(chunks);

// Timed in CPU seconds of this process, with the two alternating round by round, so that other
// work on a shared machine weighs on neither figure.
const cpuSecondsSince = (start: NodeJS.CpuUsage) => {
  const { user, system } = process.cpuUsage(start);
  return (user + system) / 1e6;
};
const seconds = readers.map((): number[] => []);
for (let round = 0; round < ROUNDS; round++) {
  for (const [index, [, read]] of readers.entries()) {
    const start = process.cpuUsage();
    const events = await read(chunks);
    seconds[index].push(cpuSecondsSince(start));
    if (events !== EVENTS) throw new Error(`read ${events} of ${EVENTS} events`);
  }
}

const megabytes = bytes.length / 1e6;
console.log(`${EVENTS} message.delta events, ${megabytes.toFixed(1)} MB in ${chunks.length} chunks of 16 KB, median of ${ROUNDS} rounds, per CPU second`);
for (const [index, [name]] of readers.entries()) {
  const time = median(seconds[index]);
  const eventsPerSecond = (EVENTS / time / 1e6).toFixed(2);
  console.log(`${name.padEnd(20)} ${eventsPerSecond} M events/s  ${(megabytes / time).toFixed(1)} MB/s`);
}
console.log(`ratio ${(median(seconds[1]) / median(seconds[0])).toFixed(2)}x   (target >= 1.2)`);
