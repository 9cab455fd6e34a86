// Measures a recording against the signal played into the virtual microphone; prints one JSON line.
//   tone RECORDING HZ          how long the tone lasts in it, its pitch, and where it begins
//   envelope SOURCE RECORDING  the correlation of their loudness over time, at the best alignment
// Recordings are 16 kHz 16-bit mono: a WAV, or raw PCM (.pcm).
import { readFileSync } from 'node:fs';

const RATE = 16000;
const FRAME = 320; // 20 ms

function samples(file) {
  const data = readFileSync(file);
  if (file.endsWith('.pcm')) return new Int16Array(data.buffer, data.byteOffset, data.length >> 1);
  for (let at = 12; at + 8 <= data.length; ) {
    const size = data.readUInt32LE(at + 4);
    if (data.toString('latin1', at, at + 4) === 'data') {
      const body = data.subarray(at + 8, Math.min(data.length, at + 8 + size));
      return Int16Array.from({ length: body.length >> 1 }, (_, i) => body.readInt16LE(i * 2));
    }
    at += 8 + size + (size % 2);
  }
  throw new Error(`${file}: no samples`);
}

function envelope(pcm) {
  const frames = [];
  for (let at = 0; at + FRAME <= pcm.length; at += FRAME) {
    let sum = 0;
    for (let i = at; i < at + FRAME; i++) sum += (pcm[i] / 32768) ** 2;
    frames.push(Math.sqrt(sum / FRAME));
  }
  return frames;
}

// Pitch of one frame from its rising zero crossings, interpolated.
function pitch(pcm, at) {
  const crossings = [];
  for (let i = at + 1; i < at + FRAME; i++)
    if (pcm[i - 1] < 0 && pcm[i] >= 0) crossings.push(i - 1 + -pcm[i - 1] / (pcm[i] - pcm[i - 1]));
  return crossings.length < 2 ? 0 : ((crossings.length - 1) * RATE) / (crossings.at(-1) - crossings[0]);
}

function tone(file, hz) {
  const pcm = samples(file);
  const levels = envelope(pcm);
  const loud = Math.max(...levels);
  const toneFrames = levels
    .map((level, frame) => ({ frame, level, pitch: pitch(pcm, frame * FRAME) }))
    .filter((f) => f.level > loud * 0.3 && Math.abs(f.pitch - hz) < hz * 0.05);
  const pitches = toneFrames.map((f) => f.pitch).sort((a, b) => a - b);
  return {
    seconds: pcm.length / RATE,
    toneSeconds: (toneFrames.length * FRAME) / RATE,
    hz: pitches.length ? pitches[pitches.length >> 1] : 0,
    startSeconds: toneFrames.length ? (toneFrames[0].frame * FRAME) / RATE : -1,
  };
}

function correlation(a, b) {
  const n = a.length;
  const mean = (x) => x.reduce((s, v) => s + v, 0) / n;
  const [ma, mb] = [mean(a), mean(b)];
  let [ab, aa, bb] = [0, 0, 0];
  for (let i = 0; i < n; i++) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) ** 2;
    bb += (b[i] - mb) ** 2;
  }
  return aa && bb ? ab / Math.sqrt(aa * bb) : 0;
}

// The source's envelope slid along the recording's; where the recording is shorter, its missing
// part counts as silence, so lost speech lowers the figure.
function envelopeMatch(sourceFile, recordingFile) {
  const source = envelope(samples(sourceFile));
  const recording = envelope(samples(recordingFile));
  let best = { correlation: -1, lagSeconds: 0 };
  for (let lag = -source.length; lag < recording.length; lag++) {
    const heard = source.map((_, i) => recording[i + lag] ?? 0);
    const r = correlation(source, heard);
    if (r > best.correlation) best = { correlation: r, lagSeconds: (lag * FRAME) / RATE };
  }
  return { ...best, sourceSeconds: (source.length * FRAME) / RATE, seconds: (recording.length * FRAME) / RATE };
}

const [what, ...args] = process.argv.slice(2);
const result = what === 'tone' ? tone(args[0], Number(args[1])) : envelopeMatch(args[0], args[1]);
console.log(JSON.stringify(result, (_key, value) => (typeof value === 'number' ? Math.round(value * 1000) / 1000 : value)));
