// The audio the stand-in is sent, kept in a folder for tests that measure it: each speech-to-text
// upload as its own file, numbered in arrival order, and the wake stream's PCM as one file.
import { appendFileSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

export interface KeptAudio {
  upload(data: Buffer): void;
  wakePcm(data: Buffer): void;
}

export function keptAudio(folder: string | undefined): KeptAudio | undefined {
  if (!folder) return undefined;
  mkdirSync(folder, { recursive: true });
  let uploads = 0;
  return {
    upload: (data) => writeFileSync(join(folder, `stt-${String(++uploads).padStart(3, '0')}.wav`), data),
    wakePcm: (data) => appendFileSync(join(folder, 'wake.pcm'), data),
  };
}
