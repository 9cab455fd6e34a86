import { describe, expect, it } from 'vitest';
import { createEarlyTranscriptions, type EarlyRecording } from './earlyTranscription';

const VOICE = 0.1;
const QUIET = 0.001;

/**
 * Steps: a number is a chunk recorded at that level, "try" a pause's attempt, "answer" the oldest
 * transcription on its way answering. Gives the chunk counts transcribed and the one covering
 * the recording at the end.
 */
async function run(steps: (number | 'try' | 'answer')[], transcribe?: (audio: Blob) => Promise<string>) {
  const levels: number[] = [];
  const recording: EarlyRecording = {
    chunkCount: () => levels.length,
    snapshot: () => new Blob([String(levels.length)]),
    loudestAfter: (chunks) => Math.max(0, ...levels.slice(chunks)),
  };
  const started: number[] = [];
  const waiting: (() => void)[] = [];
  const early = createEarlyTranscriptions(
    transcribe ??
      (async (audio) => {
        const chunks = await audio.text();
        started.push(Number(chunks));
        await new Promise<void>((answer) => waiting.push(answer));
        return `text of ${chunks}`;
      }),
    () => 0.01,
  );
  for (const step of steps) {
    if (step === 'try') early.tryStart(recording);
    else if (step === 'answer') waiting.shift()?.();
    else levels.push(step);
    await new Promise((done) => setTimeout(done));
  }
  const covering = early.covering(recording);
  return { started, covering: covering?.chunkCount, text: await Promise.race([covering?.text, 'unanswered']) };
}

describe('early transcriptions', () => {
  it.each([
    ['a pause after speech, the silence going on', [VOICE, VOICE, VOICE, QUIET, 'try', QUIET, 'try', 'answer', QUIET, 'try'], [4], 4],
    ['too little recorded', [VOICE, QUIET, 'try'], [], undefined],
    ['speech again while one is on its way: none more until it answers', [VOICE, VOICE, QUIET, 'try', VOICE, QUIET, 'try', QUIET, 'try', 'answer', 'try'], [3, 6], 6],
    ['speech after the last one, no pause since', [VOICE, VOICE, QUIET, 'try', 'answer', VOICE], [3], undefined],
    ['speech after it, then a pause', [VOICE, VOICE, QUIET, 'try', 'answer', VOICE, QUIET, 'try'], [3, 5], 5],
    ['silence only: one, which holds all that was said', [QUIET, QUIET, QUIET, 'try', 'answer', QUIET, 'try'], [3], 3],
  ] as const)('%s', async (_case, steps, started, covering) => {
    const result = await run([...steps]);
    expect(result.started).toEqual(started);
    expect(result.covering).toBe(covering);
  });

  it.each([
    ['fails', () => Promise.reject(new Error('STT 500'))],
    ['throws at once', () => {
      throw new Error('offline');
    }],
  ])('gives an empty text when the transcription %s, and lets the next one start', async (_case, transcribe) => {
    let calls = 0;
    const result = await run([VOICE, VOICE, QUIET, 'try', VOICE, QUIET, 'try'], () => (calls++, transcribe()));
    expect(calls).toBe(2);
    expect(result).toMatchObject({ covering: 5, text: '' });
  });
});
