// What a speech service checks of an uploaded recording before transcribing it: a container it
// can decode, picked by the file name's extension as the Bridge does, holding sound.
import type { UploadedFile } from './http.ts';

const WEBM_MAGIC = Buffer.from([0x1a, 0x45, 0xdf, 0xa3]);
const PCM_FORMATS = new Set([1, 3, 0xfffe]); // integer, float, extensible

/** `speech16k`: 16 kHz mono 16-bit PCM, the format the interface records and a recogniser reads. */
export type RecordingCheck = { problem: string } | { silent: boolean; speech16k: boolean };

interface WavFormat {
  format: number;
  channels: number;
  rate: number;
  bits: number;
  blockAlign: number;
}

function readFormat(data: Buffer, at: number, size: number): WavFormat | undefined {
  if (size < 16) return undefined;
  return {
    format: data.readUInt16LE(at),
    channels: data.readUInt16LE(at + 2),
    rate: data.readUInt32LE(at + 4),
    blockAlign: data.readUInt16LE(at + 12),
    bits: data.readUInt16LE(at + 14),
  };
}

function formatProblem(f: WavFormat): string | undefined {
  if (!PCM_FORMATS.has(f.format)) return `WAV format ${f.format} is not PCM`;
  if (f.channels < 1 || f.rate < 1 || ![8, 16, 24, 32].includes(f.bits)) return 'WAV format block is invalid';
  if (f.blockAlign !== (f.channels * f.bits) / 8) return 'WAV block alignment does not match its format';
  return undefined;
}

function checkWav(data: Buffer): RecordingCheck {
  if (data.length < 12 || data.toString('latin1', 0, 4) !== 'RIFF' || data.toString('latin1', 8, 12) !== 'WAVE') {
    return { problem: 'not a WAV file (no RIFF/WAVE header)' };
  }
  let format: WavFormat | undefined;
  for (let at = 12; at + 8 <= data.length; ) {
    const id = data.toString('latin1', at, at + 4);
    const size = data.readUInt32LE(at + 4);
    const body = at + 8;
    if (id === 'fmt ') {
      format = readFormat(data, body, Math.min(size, data.length - body));
      const problem = format ? formatProblem(format) : 'WAV format block is too short';
      if (problem) return { problem };
    } else if (id === 'data') {
      if (!format) return { problem: 'WAV data comes before its format' };
      // A streamed WAV may claim more data than it holds; what is there counts.
      const end = Math.min(data.length, body + size);
      if (end - body < format.blockAlign) return { problem: 'WAV file holds no samples' };
      const pcm16 = format.bits === 16 && format.format === 1;
      return {
        silent: pcm16 && isAllZero(data, body, end),
        speech16k: pcm16 && format.channels === 1 && format.rate === 16000,
      };
    }
    at = body + size + (size % 2);
  }
  return { problem: format ? 'WAV file has no data block' : 'WAV file has no format block' };
}

function isAllZero(data: Buffer, start: number, end: number): boolean {
  for (let i = start; i < end; i++) if (data[i] !== 0) return false;
  return true;
}

const compressed: RecordingCheck = { silent: false, speech16k: false };
const extensionOf = (name: string) => /\.([a-z0-9]+)$/i.exec(name)?.[1].toLowerCase() ?? '';

/** Whether the upload can be decoded, and if so whether it is digital silence (WAV only). */
export function checkRecording(file: UploadedFile): RecordingCheck {
  if (file.data.length === 0) return { problem: 'the recording is empty' };
  const extension = extensionOf(file.name);
  switch (extension) {
    case 'wav':
      return checkWav(file.data);
    case 'webm':
      return file.data.subarray(0, 4).equals(WEBM_MAGIC) ? compressed : { problem: 'not a webm file' };
    case 'm4a':
    case 'mp4':
      return file.data.toString('latin1', 4, 8) === 'ftyp' ? compressed : { problem: 'not an mp4 file' };
    default:
      return { problem: `cannot decode audio named "${file.name}"` };
  }
}
