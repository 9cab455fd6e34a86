// Shared ground for real-browser tests: Debian's Chromium driven by playwright-core, the built
// interface served from ui/dist, and a Vite server for pages that exercise single modules.
// Playwright gives every launch a fresh, throw-away profile.
import { createServer as createHttpServer, type Server } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser, type BrowserContext, type BrowserContextOptions } from 'playwright-core';
import { createServer as createViteServer } from 'vite';
import { afterAll, beforeAll } from 'vitest';
import { startStandin, type Standin, type StandinOptions } from '../standin/server';
import { compactShaders } from '../ui/world/glslCompact';
import { makeSpeechWav, type SpeechWav } from './fixtures/voiceAudio';

export const repoRoot = resolve(fileURLToPath(new URL('..', import.meta.url)));

export interface BrowserOptions {
  /** 16-bit PCM WAV played as the microphone; append "%noloop" to play it once. */
  fakeAudioCapture?: string;
}

export interface LaunchedBrowser {
  browser: Browser;
  /** A first context, made by `newContext`. */
  context: BrowserContext;
  /** A fresh context of the window's size. */
  newContext(options?: BrowserContextOptions): Promise<BrowserContext>;
  close(): Promise<void>;
}

export async function launchBrowser(options: BrowserOptions = {}): Promise<LaunchedBrowser> {
  const args = [
    '--no-sandbox',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
    '--disable-quic',
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    '--ignore-gpu-blocklist',
    '--autoplay-policy=no-user-gesture-required',
    '--use-fake-device-for-media-stream',
    '--use-fake-ui-for-media-stream',
  ];
  if (options.fakeAudioCapture) args.push(`--use-file-for-fake-audio-capture=${options.fakeAudioCapture}`);
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
  const newContext = (contextOptions: BrowserContextOptions = {}) =>
    browser.newContext({ viewport: { width: 1280, height: 820 }, ...contextOptions });
  return {
    browser,
    context: await newContext(),
    newContext,
    close: () => browser.close(),
  };
}

export interface Served {
  url: string;
  close(): Promise<void>;
}

const mediaTypes: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.woff2': 'font/woff2',
};

/** Serves the built interface the way the host does: unknown paths give index.html. */
export async function serveBuiltInterface(dir = join(repoRoot, 'ui/dist')): Promise<Served> {
  const server = createHttpServer(async (req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname)).replace(/^\/+/, '');
    let file = join(dir, path);
    let body: Buffer;
    try {
      body = await readFile(file);
    } catch {
      file = join(dir, 'index.html');
      body = await readFile(file);
    }
    res.writeHead(200, { 'content-type': mediaTypes[extname(file)] ?? 'application/octet-stream' });
    res.end(body);
  });
  return listen(server);
}

/** A Vite dev server rooted at the repository, for test pages under e2e/pages/ that import ui modules. */
export async function serveModules(options: { headers?: Record<string, string> } = {}): Promise<Served> {
  const vite = await createViteServer({
    root: repoRoot,
    configFile: false,
    logLevel: 'error',
    define: { __SUPPORT_EMAIL__: JSON.stringify('support@kesto.app') },
    plugins: [compactShaders],
    server: { host: '127.0.0.1', port: 0, hmr: false, headers: options.headers },
    optimizeDeps: { noDiscovery: true },
  });
  await vite.listen();
  const address = vite.httpServer!.address();
  const port = typeof address === 'object' && address ? address.port : 0;
  return { url: `http://127.0.0.1:${port}`, close: () => vite.close() };
}

function listen(server: Server): Promise<Served> {
  return new Promise((resolveServed) => {
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      const port = typeof address === 'object' && address ? address.port : 0;
      resolveServed({
        url: `http://127.0.0.1:${port}`,
        close: () => new Promise((done) => server.close(() => done())),
      });
    });
  });
}

export interface RigOptions {
  /** The built interface as the host serves it, or single modules for the pages under e2e/pages/. */
  serve: 'built' | 'modules';
  /** Starts a stand-in with these options; none without. */
  standin?: StandinOptions;
  /** Speech the browser's fake microphone plays, made when the rig starts and removed when it stops. */
  microphone?: { text: string; silenceBeforeS: number; silenceAfterS: number; once?: boolean };
}

/** A browser, what it is served and, where asked for, a stand-in and a fake microphone. */
export type Rig<Options extends RigOptions = RigOptions> = {
  browser: LaunchedBrowser;
  served: Served;
  close(): Promise<void>;
} & (Options['standin'] extends StandinOptions ? { standin: Standin } : unknown) &
  (Options['microphone'] extends object ? { microphone: SpeechWav } : unknown);

interface AnyRig {
  browser?: LaunchedBrowser;
  served?: Served;
  standin?: Standin;
  microphone?: SpeechWav;
}

/** Starts what `options` asks for, all at once; `close` stops whatever of it is running then. */
async function startInto(rig: AnyRig, options: RigOptions): Promise<void> {
  const { microphone } = options;
  if (microphone) rig.microphone = makeSpeechWav(microphone.text, microphone.silenceBeforeS, microphone.silenceAfterS);
  const fakeAudioCapture = rig.microphone && (microphone?.once ? `${rig.microphone.path}%noloop` : rig.microphone.path);
  const served = options.serve === 'built' ? serveBuiltInterface() : serveModules();
  await Promise.all([
    launchBrowser({ fakeAudioCapture }).then((browser) => (rig.browser = browser)),
    served.then((server) => (rig.served = server)),
    options.standin && startStandin(options.standin).then((standin) => (rig.standin = standin)),
  ]);
}

async function stop(rig: AnyRig): Promise<void> {
  await Promise.all([rig.served?.close(), rig.browser?.close(), rig.standin?.close()]);
  rig.microphone?.remove();
}

/** For scripts outside a test file; stop it with `close`, which a failed start has done already. */
export async function startRig<Options extends RigOptions>(options: Options): Promise<Rig<Options>> {
  const rig: AnyRig & { close(): Promise<void> } = { close: () => stop(rig) };
  await startInto(rig, options).catch(async (error: unknown) => {
    await stop(rig);
    throw error;
  });
  return rig as Rig<Options>;
}

/**
 * Starts the rig before a test file's (or describe block's) tests and stops it after them. Its
 * fields are there once the tests run; a test may put a restarted stand-in in `standin`, and that
 * one is stopped.
 */
export function useRig<Options extends RigOptions>(options: Options): Rig<Options> {
  const rig: AnyRig & { close(): Promise<void> } = { close: () => stop(rig) };
  beforeAll(() => startInto(rig, options));
  afterAll(() => stop(rig));
  return rig as Rig<Options>;
}
