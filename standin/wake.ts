import type { IncomingMessage } from 'node:http';
import type { Duplex } from 'node:stream';
import { WebSocketServer, type RawData, type WebSocket } from 'ws';
import { keyMatches } from './auth.ts';
import type { KeptAudio } from './keptAudio.ts';

export interface WakeStats {
  /** Sockets open now, authenticated or not. */
  clients: number;
  /** Sockets open now that sent the right key. */
  listening: number;
  /** Binary PCM messages received since start or reset. */
  frames: number;
  /** Bytes of PCM received since start or reset. */
  bytes: number;
  /** Largest magnitude among those 16-bit samples: 0 for silence, up to 32768. */
  peak: number;
  /** The parsed first message of the latest socket (the raw text when it was not JSON). */
  firstMessage: unknown;
}

/** Close code for a socket whose first message did not carry the key. */
export const WAKE_UNAUTHORIZED_CODE = 4401;
/** Close code for a socket whose first message did not arrive in time. */
export const WAKE_KEY_TIMEOUT_CODE = 4408;
/** How long a new socket may take to send its key. */
export const WAKE_KEY_WAIT_MS = 5000;

function parseFirstMessage(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

export class WakeHub {
  private readonly server = new WebSocketServer({ noServer: true });
  private readonly listening = new Set<WebSocket>();
  private frames = 0;
  private bytes = 0;
  private peak = 0;
  private firstMessage: unknown = undefined;

  constructor(
    private readonly key: string,
    private readonly keyWaitMs = WAKE_KEY_WAIT_MS,
    private readonly audio?: KeptAudio,
  ) {}

  accept(req: IncomingMessage, socket: Duplex, head: Buffer): void {
    this.server.handleUpgrade(req, socket, head, (ws) => this.attach(ws));
  }

  private attach(ws: WebSocket): void {
    let authenticated = false;
    // A socket that never says who it is would otherwise stay open for good.
    const keyWait = setTimeout(() => ws.close(WAKE_KEY_TIMEOUT_CODE, 'no key in time'), this.keyWaitMs);
    ws.on('message', (data: RawData, isBinary: boolean) => {
      if (authenticated) {
        if (isBinary) this.countFrame(data);
        return;
      }
      clearTimeout(keyWait);
      const first = isBinary ? undefined : parseFirstMessage(data.toString());
      this.firstMessage = first;
      const key = (first as { key?: unknown } | undefined)?.key;
      if (typeof key !== 'string' || !keyMatches(key, this.key)) {
        ws.close(WAKE_UNAUTHORIZED_CODE, 'unauthorized');
        return;
      }
      authenticated = true;
      this.listening.add(ws);
    });
    ws.on('close', () => {
      clearTimeout(keyWait);
      this.listening.delete(ws);
    });
  }

  private countFrame(data: RawData): void {
    const pcm = Array.isArray(data) ? Buffer.concat(data) : Buffer.from(data as ArrayBuffer);
    this.frames += 1;
    this.bytes += pcm.length;
    this.audio?.wakePcm(pcm);
    for (let at = 0; at + 1 < pcm.length; at += 2) this.peak = Math.max(this.peak, Math.abs(pcm.readInt16LE(at)));
  }

  /** Sends an event to every listening socket; answers how many got it. */
  emit(event: Record<string, unknown>): number {
    const text = JSON.stringify(event);
    for (const ws of this.listening) ws.send(text);
    return this.listening.size;
  }

  stats(): WakeStats {
    return {
      clients: this.server.clients.size,
      listening: this.listening.size,
      frames: this.frames,
      bytes: this.bytes,
      peak: this.peak,
      firstMessage: this.firstMessage,
    };
  }

  resetCounts(): void {
    this.frames = 0;
    this.bytes = 0;
    this.peak = 0;
    this.firstMessage = undefined;
  }

  /** Drops every socket at once, as a restarting Bridge would. */
  dropAll(): void {
    for (const ws of this.server.clients) ws.terminate();
  }

  close(): void {
    this.dropAll();
    this.server.close();
  }
}
