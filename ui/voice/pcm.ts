// The voice's raw audio format: 16 kHz signed 16-bit little-endian mono, made by picking samples
// (no filtering). The Bridge's wake-word detector expects it, and speech to text reads it as WAV.

export const PCM_SAMPLE_RATE = 16000;
export const WAV_TYPE = 'audio/wav';
const WAV_HEADER_BYTES = 44;

export function decimateToPcm16k(block: Float32Array, sampleRate: number): ArrayBuffer {
  const ratio = sampleRate / PCM_SAMPLE_RATE;
  const count = Math.floor(block.length / ratio);
  const pcm = new DataView(new ArrayBuffer(count * 2));
  for (let n = 0; n < count; n++) {
    const sample = Math.min(1, Math.max(-1, block[Math.floor(n * ratio)]));
    pcm.setInt16(n * 2, Math.trunc(sample < 0 ? sample * 32768 : sample * 32767), true);
  }
  return pcm.buffer;
}

/** A WAV file of 16 kHz mono 16-bit PCM made of the parts in order. */
export function pcmWav(parts: readonly (ArrayBuffer | Int16Array<ArrayBuffer>)[]): Blob {
  const dataBytes = parts.reduce((sum, part) => sum + part.byteLength, 0);
  const header = new DataView(new ArrayBuffer(WAV_HEADER_BYTES));
  const text = (at: number, value: string) => [...value].forEach((c, i) => header.setUint8(at + i, c.charCodeAt(0)));
  text(0, 'RIFF');
  header.setUint32(4, WAV_HEADER_BYTES - 8 + dataBytes, true);
  text(8, 'WAVEfmt ');
  header.setUint32(16, 16, true);
  header.setUint16(20, 1, true); // PCM
  header.setUint16(22, 1, true); // mono
  header.setUint32(24, PCM_SAMPLE_RATE, true);
  header.setUint32(28, PCM_SAMPLE_RATE * 2, true);
  header.setUint16(32, 2, true);
  header.setUint16(34, 16, true);
  text(36, 'data');
  header.setUint32(40, dataBytes, true);
  return new Blob([header.buffer, ...parts], { type: WAV_TYPE });
}
