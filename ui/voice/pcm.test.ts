import { describe, expect, it } from 'vitest';
import { decimateToPcm16k } from './pcm';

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
