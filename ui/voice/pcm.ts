// The wake channel's audio format: 16 kHz signed 16-bit little-endian mono, made by picking
// samples (no filtering), as the Bridge's wake-word detector expects.

export const WAKE_SAMPLE_RATE = 16000;

export function decimateToPcm16k(block: Float32Array, sampleRate: number): ArrayBuffer {
  const ratio = sampleRate / WAKE_SAMPLE_RATE;
  const count = Math.floor(block.length / ratio);
  const pcm = new DataView(new ArrayBuffer(count * 2));
  for (let n = 0; n < count; n++) {
    const sample = Math.min(1, Math.max(-1, block[Math.floor(n * ratio)]));
    pcm.setInt16(n * 2, Math.trunc(sample < 0 ? sample * 32768 : sample * 32767), true);
  }
  return pcm.buffer;
}
