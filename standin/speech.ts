import { spawn } from 'node:child_process';

const SAMPLE_RATE = 22050;
const MAX_SPOKEN_CHARS = 2000;
const ESPEAK_TIMEOUT_MS = 15_000;

function wavHeader(dataBytes: number, sampleRate: number): Buffer {
  const header = Buffer.alloc(44);
  header.write('RIFF', 0);
  header.writeUInt32LE(36 + dataBytes, 4);
  header.write('WAVEfmt ', 8);
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20);
  header.writeUInt16LE(1, 22);
  header.writeUInt32LE(sampleRate, 24);
  header.writeUInt32LE(sampleRate * 2, 28);
  header.writeUInt16LE(2, 32);
  header.writeUInt16LE(16, 34);
  header.write('data', 36);
  header.writeUInt32LE(dataBytes, 40);
  return header;
}

/** A soft 440 Hz tone, longer for longer texts, for machines without a speech synthesiser. */
export function toneWav(text: string): Buffer {
  const seconds = Math.min(3, Math.max(0.3, text.length * 0.05));
  const count = Math.round(seconds * SAMPLE_RATE);
  const fade = Math.round(0.01 * SAMPLE_RATE);
  const data = Buffer.alloc(count * 2);
  for (let i = 0; i < count; i++) {
    const envelope = Math.min(1, i / fade, (count - 1 - i) / fade);
    data.writeInt16LE(Math.round(Math.sin((2 * Math.PI * 440 * i) / SAMPLE_RATE) * 0.3 * envelope * 32767), i * 2);
  }
  return Buffer.concat([wavHeader(data.length, SAMPLE_RATE), data]);
}

/**
 * espeak-ng writes its WAV to a pipe with placeholder sizes; decoders that trust them read past
 * the end, so the RIFF and data sizes are set to the real ones.
 */
export function fixStreamedWavSizes(wav: Buffer): Buffer {
  const dataAt = wav.indexOf('data', 12, 'latin1');
  if (wav.toString('latin1', 0, 4) !== 'RIFF' || dataAt < 0) return wav;
  const fixed = Buffer.from(wav);
  fixed.writeUInt32LE(fixed.length - 8, 4);
  fixed.writeUInt32LE(fixed.length - dataAt - 8, dataAt + 4);
  return fixed;
}

function espeak(text: string): Promise<Buffer> {
  return new Promise((resolve, reject) => {
    // Text goes in on stdin so that nothing in it can be read as an option.
    const child = spawn('espeak-ng', ['--stdout', '--stdin', '-s', '165'], { stdio: ['pipe', 'pipe', 'ignore'] });
    const chunks: Buffer[] = [];
    const timer = setTimeout(() => child.kill('SIGKILL'), ESPEAK_TIMEOUT_MS);
    child.on('error', (error) => {
      clearTimeout(timer);
      reject(error);
    });
    child.stdout.on('data', (chunk: Buffer) => chunks.push(chunk));
    child.on('close', (code) => {
      clearTimeout(timer);
      if (code === 0 && chunks.length > 0) resolve(fixStreamedWavSizes(Buffer.concat(chunks)));
      else reject(new Error(`espeak-ng exited with ${code}`));
    });
    child.stdin.on('error', () => undefined);
    child.stdin.end(text);
  });
}

/** Speech for the text as WAV: espeak-ng when installed, else a tone. */
export async function synthesize(text: string): Promise<{ wav: Buffer; voice: 'espeak-ng' | 'tone' }> {
  const spoken = text.slice(0, MAX_SPOKEN_CHARS);
  try {
    return { wav: await espeak(spoken), voice: 'espeak-ng' };
  } catch {
    return { wav: toneWav(spoken), voice: 'tone' };
  }
}
