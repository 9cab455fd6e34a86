// Speech to text with a real recogniser where one is installed: pocketsphinx's US English model,
// for uploads that carry real sound rather than a scripted test's.
import { spawn } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const RECOGNISER = 'pocketsphinx_continuous';
const RECOGNISE_TIMEOUT_MS = 30_000;

/** The words heard in a 16 kHz mono 16-bit WAV; undefined when no recogniser could run. */
export async function recognise(wav: Buffer): Promise<string | undefined> {
  const folder = await mkdtemp(join(tmpdir(), 'standin-stt-'));
  try {
    // The recogniser reads a WAV's header only from a file named .wav.
    const file = join(folder, 'a.wav');
    await writeFile(file, wav);
    return await run(file);
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
}

function run(file: string): Promise<string | undefined> {
  return new Promise((resolve) => {
    const child = spawn(RECOGNISER, ['-infile', file, '-logfn', '/dev/null'], { stdio: ['ignore', 'pipe', 'ignore'] });
    const chunks: Buffer[] = [];
    const timer = setTimeout(() => child.kill('SIGKILL'), RECOGNISE_TIMEOUT_MS);
    child.stdout.on('data', (chunk: Buffer) => chunks.push(chunk));
    child.on('error', () => {
      clearTimeout(timer);
      resolve(undefined);
    });
    child.on('close', (code) => {
      clearTimeout(timer);
      // One line per stretch of speech it found.
      const words = Buffer.concat(chunks).toString('utf8').split(/\s+/).filter(Boolean);
      resolve(code === 0 ? words.join(' ') : undefined);
    });
  });
}
