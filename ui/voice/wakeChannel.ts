// Streams the microphone to the Bridge, which says when the wake phrase was heard. The socket
// comes back every 3 s after any loss, until the channel is stopped.
import { bridgeBaseUrl, type Settings } from '../foundation/settings.ts';
import { sharedMicrophone, type MicrophoneHub } from './microphone';
import { pcmLevel } from './rms';
import { WAKE_LISTENING, WAKE_LOST } from './wakeStatus';

const RECONNECT_MS = 3000;
const SOCKET_OPEN = 1;

export interface WakeChannel {
  /** Ends the channel for good: no reconnection, microphone and audio released. */
  stop(): void;
  /** While paused no audio is sent and wakes are ignored; levels still flow. */
  pause(paused: boolean): void;
}

export interface WakeChannelDeps {
  listen: MicrophoneHub['listen'];
  createSocket(url: string): WebSocket;
}

export function wakeAddress(settings: Settings): string {
  return `${bridgeBaseUrl(settings).replace(/^http/, 'ws')}/wake/ws`;
}

/** A second of 16 kHz 16-bit audio: a link slower than that drops blocks rather than fall behind. */
const MAX_UNSENT_BYTES = 32000;

const browserDeps: WakeChannelDeps = {
  listen: (micId, listener) => sharedMicrophone.listen(micId, listener),
  createSocket: (url) => new WebSocket(url),
};

function parseEvent(data: unknown): Record<string, unknown> | undefined {
  if (typeof data !== 'string') return undefined;
  try {
    const parsed: unknown = JSON.parse(data);
    return typeof parsed === 'object' && parsed !== null ? (parsed as Record<string, unknown>) : undefined;
  } catch {
    return undefined;
  }
}

const textOf = (value: unknown) => (typeof value === 'string' ? value : '');

/** Opens the microphone and the wake socket; fails only when the microphone cannot be opened. */
export async function openWakeChannel(
  settings: Settings,
  onWake: (command: string) => void,
  onStatus: (status: string) => void,
  onLevel: (rms: number) => void,
  deps: WakeChannelDeps = browserDeps,
): Promise<WakeChannel> {
  let paused = false;
  let stopped = false;
  let socket: WebSocket | undefined;
  let reconnect: ReturnType<typeof setTimeout> | undefined;

  const capture = await deps.listen(settings.micId, {
    block({ pcm }) {
      onLevel(pcmLevel(pcm));
      if (paused || socket?.readyState !== SOCKET_OPEN || socket.bufferedAmount > MAX_UNSENT_BYTES) return;
      socket.send(pcm.buffer);
    },
    ended: (reason) => onStatus(`microphone: ${reason}`),
  });

  const lost = (ws: WebSocket | undefined) => {
    if (ws && socket !== ws) return;
    socket = undefined;
    onStatus(WAKE_LOST);
    if (!stopped) reconnect = setTimeout(connect, RECONNECT_MS);
  };

  function connect() {
    if (stopped) return;
    let ws: WebSocket;
    try {
      ws = deps.createSocket(wakeAddress(settings));
    } catch {
      // An address the socket refuses is treated like a Bridge that cannot be reached.
      return lost(undefined);
    }
    socket = ws;
    ws.binaryType = 'arraybuffer';
    ws.onopen = () => {
      ws.send(JSON.stringify({ key: settings.apiKey }));
      onStatus(WAKE_LISTENING);
    };
    ws.onmessage = (message) => {
      const event = parseEvent(message.data);
      if (event?.event === 'wake' && !paused) onWake(textOf(event.command));
      else if (event?.event === 'error') onStatus(`wake: ${textOf(event.message)}`);
    };
    ws.onclose = () => lost(ws);
  }

  connect();
  return {
    stop() {
      stopped = true;
      clearTimeout(reconnect);
      try {
        socket?.close();
      } catch {
        // Already closing; nothing else to release on the socket.
      }
      capture.close();
    },
    pause(value) {
      paused = value;
    },
  };
}
