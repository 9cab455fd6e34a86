/** Root mean square of samples in -1..1; 0 for an empty range. */
export function rms(samples: ArrayLike<number>, start = 0, end = samples.length): number {
  const count = end - start;
  if (count <= 0) return 0;
  let sum = 0;
  for (let i = start; i < end; i++) sum += samples[i] * samples[i];
  return Math.sqrt(sum / count);
}

/** RMS of 16-bit samples, full scale 1. */
export function pcmLevel(pcm: Int16Array): number {
  return rms(pcm) / 32768;
}
