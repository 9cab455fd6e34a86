// JavaScript time and heap allocation per frame of the world in Chromium (software WebGL), with
// the built-in ten specialists and with 24. Time: each frame callback timed in the page, in a
// cross-origin isolated page so the clock has microsecond resolution. Allocation: Chromium's
// sampling heap profiler, counting objects that were collected again too.
import type { Page } from 'playwright-core';
import { launchBrowser, serveModules } from '../e2e/harness.ts';

const FRAMES = 600;
const PROFILED_FRAMES = 300;
// Functions called once a frame reach optimised code only after some hundreds of calls; before
// that every fraction they compute is boxed, which is start-up, not the steady frame measured here.
const WARM_UP_FRAMES = 600;
const SAMPLING_BYTES = 64;

interface FrameTimer {
  /** Times the next `count` frame callbacks; resolves with their durations in milliseconds. */
  record(count: number): Promise<number[]>;
}

// Installed before the page's scripts: times every frame callback without allocating itself.
function installFrameTimer() {
  const request = window.requestAnimationFrame.bind(window);
  let pending: FrameRequestCallback | undefined;
  let durations = new Float64Array(0);
  let recorded = 0;
  let finish: (() => void) | undefined;
  const run = (now: number) => {
    const callback = pending!;
    pending = undefined;
    const start = performance.now();
    callback(now);
    const took = performance.now() - start;
    if (recorded < durations.length) {
      durations[recorded++] = took;
      if (recorded === durations.length) finish?.();
    }
  };
  window.requestAnimationFrame = (callback) => {
    pending = callback;
    return request(run);
  };
  const timer: FrameTimer = {
    record(count) {
      durations = new Float64Array(count);
      recorded = 0;
      return new Promise((done) => (finish = () => done(Array.from(durations))));
    },
  };
  (window as unknown as { frameTimer: FrameTimer }).frameTimer = timer;
}

interface ProfileNode {
  callFrame: { functionName: string; url: string; lineNumber: number };
  selfSize: number;
  children: ProfileNode[];
}

function allocationsBySite(root: ProfileNode): Map<string, number> {
  const sites = new Map<string, number>();
  const visit = (node: ProfileNode) => {
    if (node.selfSize > 0) {
      const { functionName, url, lineNumber } = node.callFrame;
      const site = `${functionName || '(anonymous)'} ${url.replace(/^.*?\/(ui|node_modules|e2e)\//, '$1/').replace(/\?.*$/, '')}:${lineNumber + 1}`;
      sites.set(site, (sites.get(site) ?? 0) + node.selfSize);
    }
    node.children.forEach(visit);
  };
  visit(root);
  return sites;
}

interface CpuProfile {
  nodes: { id: number; callFrame: { functionName: string; url: string }; children?: number[] }[];
  samples: number[];
  startTime: number;
  endTime: number;
}

/** Milliseconds of sampled CPU time per frame inside functions of the given names, by name. */
function cpuTimeIn(profile: CpuProfile, frames: number, names: Record<string, RegExp>): Record<string, number> {
  const byId = new Map(profile.nodes.map((node) => [node.id, node]));
  const hits = new Map<number, number>();
  for (const id of profile.samples) hits.set(id, (hits.get(id) ?? 0) + 1);
  const subtree = (id: number): number =>
    (hits.get(id) ?? 0) + (byId.get(id)!.children ?? []).reduce((sum, child) => sum + subtree(child), 0);
  const msPerSample = (profile.endTime - profile.startTime) / 1000 / profile.samples.length;
  const totals: Record<string, number> = Object.fromEntries(Object.keys(names).map((label) => [label, 0]));
  const visit = (id: number, inside: Set<string>) => {
    const { callFrame, children } = byId.get(id)!;
    const label = Object.keys(names).find((key) => names[key].test(`${callFrame.functionName} ${callFrame.url}`));
    // Count each labelled subtree once, not again for its own recursion.
    if (label && !inside.has(label)) totals[label] += subtree(id);
    const next = label ? new Set([...inside, label]) : inside;
    for (const child of children ?? []) visit(child, next);
  };
  visit(profile.nodes[0].id, new Set());
  for (const label of Object.keys(totals)) totals[label] = (totals[label] * msPerSample) / frames;
  return totals;
}

// The world's own code and the libraries it calls; the rest of the page is the browser's frame
// callback machinery, the test page and this bench's own frame timer.
const WORLD_CODE = / (ui\/world\/|node_modules\/gl-matrix\/)/;

const percentile = (sorted: number[], p: number) => sorted[Math.min(sorted.length - 1, Math.ceil(p * sorted.length) - 1)];

async function measure(page: Page, teamSize: number, url: string) {
  await page.goto(`${url}/e2e/pages/world.html?team=${teamSize}`);
  await page.waitForSelector('.world canvas');
  // A voice heard keeps the world at full pace, as while the assistant speaks; an untouched world would idle.
  await page.evaluate(() => ((window as unknown as { worldPage: { level: number } }).worldPage.level = 0.05));
  const isolated = await page.evaluate(() => crossOriginIsolated);
  const record = (count: number) => page.evaluate((n) => (window as unknown as { frameTimer: FrameTimer }).frameTimer.record(n), count);
  await record(WARM_UP_FRAMES);

  const cdp = await page.context().newCDPSession(page);
  await cdp.send('HeapProfiler.enable');
  await cdp.send('HeapProfiler.collectGarbage');
  await cdp.send('HeapProfiler.startSampling', {
    samplingInterval: SAMPLING_BYTES,
    includeObjectsCollectedByMajorGC: true,
    includeObjectsCollectedByMinorGC: true,
  });
  const started = Date.now();
  const durations = await record(FRAMES);
  const seconds = (Date.now() - started) / 1000;
  const { profile } = (await cdp.send('HeapProfiler.stopSampling')) as unknown as { profile: { head: ProfileNode } };
  await cdp.detach();

  // A second pass under the CPU profiler: where the frame's time goes, in sampled CPU time
  // rather than wall time, which other processes on the machine stretch.
  const profiler = await page.context().newCDPSession(page);
  await profiler.send('Profiler.enable');
  await profiler.send('Profiler.setSamplingInterval', { interval: 100 });
  await profiler.send('Profiler.start');
  await record(PROFILED_FRAMES);
  const { profile: cpu } = (await profiler.send('Profiler.stop')) as unknown as { profile: CpuProfile };
  await profiler.detach();
  const cpuTimes = cpuTimeIn(cpu, PROFILED_FRAMES, {
    frame: /^frame .*\/scene\.ts/,
    draw: /^draw .*\/(orb|lines)\.ts/,
    labels: /^place .*labelPlacer/,
  });

  const sorted = [...durations].sort((a, b) => a - b);
  const sites = [...allocationsBySite(profile.head)].sort((a, b) => b[1] - a[1]);
  const total = sites.reduce((sum, [, bytes]) => sum + bytes, 0);
  const world = sites.filter(([site]) => WORLD_CODE.test(site)).reduce((sum, [, bytes]) => sum + bytes, 0);
  console.log(`${teamSize} specialists, ${FRAMES} frames at ${(FRAMES / seconds).toFixed(1)} fps${isolated ? '' : ' (clock not isolated: 100 µs steps)'}`);
  console.log(`  JS per frame: median ${sorted[Math.floor(sorted.length / 2)].toFixed(3)} ms, p99 ${percentile(sorted, 0.99).toFixed(3)} ms, max ${sorted.at(-1)!.toFixed(3)} ms`);
  console.log(
    `  CPU per frame (sampled, ${PROFILED_FRAMES} frames): frame ${cpuTimes.frame.toFixed(3)} ms, of it drawing ${cpuTimes.draw.toFixed(3)} ms and labels ${cpuTimes.labels.toFixed(3)} ms`,
  );
  console.log(
    `  heap allocated per frame (sampled every ${SAMPLING_BYTES} bytes): world loop ${(world / FRAMES).toFixed(0)} B, whole page ${(total / FRAMES).toFixed(0)} B`,
  );
  for (const [site, bytes] of sites.filter(([name]) => WORLD_CODE.test(name)).slice(0, 5)) console.log(`    ${(bytes / FRAMES).toFixed(1).padStart(8)} B/frame  ${site}`);
}

const browser = await launchBrowser();
const served = await serveModules({
  headers: { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' },
});
try {
  // tsx keeps function names through a helper that the page does not have.
  await browser.context.addInitScript({ content: `globalThis.__name ??= (f) => f; (${installFrameTimer})();` });
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 640, height: 400 });
  for (const teamSize of (process.env.WORLD_BENCH_TEAMS ?? '10,24').split(',').map(Number)) await measure(page, teamSize, served.url);
} finally {
  await served.close();
  await browser.close();
}
