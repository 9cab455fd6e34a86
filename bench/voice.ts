// Per-frame and per-block costs of the voice code: the level meter read by the orb every frame,
// the wake channel's decimation of one 4096-sample block, and the one-off analysis of a clip.
import { PerformanceObserver } from 'node:perf_hooks';
import { createLevelMeter } from '../ui/voice/level.ts';
import { decimateToPcm16k } from '../ui/voice/pcm.ts';
import { clipLevels } from '../ui/voice/playbackLevel.ts';

function nsPer(calls: number, run: () => void): number {
  const start = process.hrtime.bigint();
  run();
  return Number(process.hrtime.bigint() - start) / calls;
}

// sampleLevel: a simulated clock advancing 16 ms per frame, reports every third frame.
let clock = 0;
const meter = createLevelMeter(() => clock);
const FRAMES = 5_000_000;
const frames = () => {
  for (let i = 0; i < FRAMES; i++) {
    clock += 16;
    if (i % 3 === 0) meter.reportMicLevel((i % 100) / 700);
    meter.sampleLevel();
  }
};
frames();
// Allocation shows as garbage collections: a few bytes per frame would mean dozens over 5 M frames.
let collections = 0;
const observer = new PerformanceObserver((list) => (collections += list.getEntries().length));
observer.observe({ entryTypes: ['gc'] });
const perFrame = nsPer(FRAMES, frames);
await new Promise((done) => setTimeout(done, 50));
observer.disconnect();
console.log(`sampleLevel with reports: ${perFrame.toFixed(1)} ns per frame`);
console.log(`garbage collections during ${FRAMES / 1e6} M frames: ${collections}`);

const block = Float32Array.from({ length: 4096 }, (_, i) => Math.sin(i / 9) * 0.6);
for (const rate of [48000, 44100, 16000]) {
  const blocks = 20_000;
  const ns = nsPer(blocks, () => {
    for (let i = 0; i < blocks; i++) decimateToPcm16k(block, rate);
  });
  console.log(`decimate one 4096-sample block at ${rate} Hz: ${(ns / 1000).toFixed(1)} µs (block lasts ${((4096 / rate) * 1000).toFixed(0)} ms)`);
}

const tenSeconds = Float32Array.from({ length: 24000 * 10 }, (_, i) => Math.sin(i / 5) * Math.sin(i / 9000));
const clips = 200;
const perClip = nsPer(clips, () => {
  for (let i = 0; i < clips; i++) clipLevels(tenSeconds, 24000);
});
console.log(`analyse a 10 s clip at 24 kHz into 25 ms frames: ${(perClip / 1e6).toFixed(2)} ms`);
