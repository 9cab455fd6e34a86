import { describe, expect, it } from 'vitest';
import { decimateToPcm16k, pcmWav } from './pcm';

const samplesOf = (buffer: ArrayBuffer) => Array.from(new Int16Array(buffer));

describe('decimateToPcm16k', () => {
  it.each([
    [48000, 1365],
    [44100, 1486],
    [16000, 4096],
    [22050, 2972],
  ])('turns a 4096-sample block at %i Hz into %i samples', (rate, count) => {
    expect(decimateToPcm16k(new Float32Array(4096), rate).byteLength).toBe(count * 2);
  });

  it.each([
    [48000, [0, 3, 6, 9, 12, 15]],
    [44100, [0, 2, 5, 8, 11, 13]], // floor(n × 2.75625)
  ])('at %i Hz picks input samples %j without filtering', (rate, picked) => {
    const block = new Float32Array(4096).fill(-0.5);
    for (const index of picked) block[index] = 0.5;
    expect(samplesOf(decimateToPcm16k(block, rate)).slice(0, 6)).toEqual(Array(6).fill(16383));
  });

  it('sends 16 kHz samples unchanged apart from the scaling', () => {
    const block = Float32Array.from({ length: 4096 }, (_, i) => Math.sin(i / 7) * 0.9);
    const pcm = samplesOf(decimateToPcm16k(block, 16000));
    pcm.forEach((value, i) => expect(value).toBe(Math.trunc(block[i] < 0 ? block[i] * 32768 : block[i] * 32767) + 0));
  });

  it('clamps, scales negative and positive halves differently, truncates toward zero, little-endian', () => {
    const block = new Float32Array([1, -1, 2, -2, 0.5, -0.5, 0.00002, -0.00002, 0.99999, -0.99999]);
    const buffer = decimateToPcm16k(block, 16000);
    expect(samplesOf(buffer)).toEqual([32767, -32768, 32767, -32768, 16383, -16384, 0, 0, 32766, -32767]);
    expect(Array.from(new Uint8Array(buffer, 0, 4))).toEqual([0xff, 0x7f, 0x00, 0x80]);
  });
});

describe('pcmWav', () => {
  it('writes a 16 kHz mono 16-bit WAV whose sizes match the samples of every part', async () => {
    const parts = [new Int16Array([1, -2, 3]).buffer, new Int16Array([32767, -32768]).buffer];
    const wav = pcmWav(parts);
    const view = new DataView(await wav.arrayBuffer());
    const text = (at: number, length: number) => String.fromCharCode(...new Uint8Array(view.buffer, at, length));

    expect(wav.type).toBe('audio/wav');
    expect([text(0, 4), text(8, 8), text(36, 4)]).toEqual(['RIFF', 'WAVEfmt ', 'data']);
    expect(view.getUint32(4, true)).toBe(wav.size - 8);
    const fmt = { size: view.getUint32(16, true), format: view.getUint16(20, true), channels: view.getUint16(22, true),
      rate: view.getUint32(24, true), byteRate: view.getUint32(28, true), blockAlign: view.getUint16(32, true), bits: view.getUint16(34, true) };
    expect(fmt).toEqual({ size: 16, format: 1, channels: 1, rate: 16000, byteRate: 32000, blockAlign: 2, bits: 16 });
    expect(view.getUint32(40, true)).toBe(10);
    expect(Array.from(new Int16Array(view.buffer, 44))).toEqual([1, -2, 3, 32767, -32768]);
  });
});
