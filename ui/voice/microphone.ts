// The microphone as 16 kHz mono 16-bit blocks, one capture shared by everything that listens:
// push-to-talk, hands-free recording, the wake channel and the level meter read the same samples.
// In the window the host captures natively (WebKit's own capture loses samples there); in a plain
// browser the page captures through Web Audio.
import { errorText } from '../foundation/errorText';
import { invokeHost, listenHost } from '../foundation/host';
import { createHostDeviceChoice } from './hostDevice';
import { audioContextClass } from './media';
import { decimateToPcm16k, PCM_SAMPLE_RATE } from './pcm';
import { tapSamples } from './sampleTap';

export interface MicrophoneBlock {
  pcm: Int16Array<ArrayBuffer>;
  /** Samples the capture lost just before this block (never filled in). */
  lost: number;
  /** When its first sample was taken, in milliseconds since 1970, where the capture tells. */
  at?: number;
}

export interface MicrophoneListener {
  block(block: MicrophoneBlock): void;
  /** The capture ended by itself: the device went away or failed. */
  ended(reason: string): void;
}

export interface MicrophoneCapture {
  /** Resolves once every sample captured until now has been handed over (or after a bounded wait). */
  settle(): Promise<void>;
  close(): void;
}

/** How long the end of a recording waits for samples still on their way from the host. */
export const SETTLE_WAIT_MS = 3000;

/** Opens the microphone named `micId` (empty: the system default) until closed. */
export type MicrophoneSource = (micId: string, listener: MicrophoneListener) => Promise<MicrophoneCapture>;

/** An empty id means the system default; any other id must match a device exactly. */
export function microphoneConstraint(micId: string): MediaTrackConstraints | true {
  return micId ? { deviceId: { exact: micId } } : true;
}

/** Web Audio's samples, picked down to 16 kHz. */
export const webMicrophone: MicrophoneSource = async (micId, listener) => {
  const stream = await navigator.mediaDevices.getUserMedia({ audio: microphoneConstraint(micId) });
  const stopTracks = () => stream.getTracks().forEach((track) => track.stop());
  let context: AudioContext | undefined;
  try {
    context = new (audioContextClass())();
    void context.resume().catch(() => {});
    const rate = context.sampleRate;
    let ended = false;
    const tap = await tapSamples(context, context.createMediaStreamSource(stream), (samples) => {
      // Stopped tracks (an unplugged device) go quiet rather than away.
      if (!stream.active) {
        if (!ended) listener.ended('the recording stopped by itself');
        ended = true;
        return;
      }
      listener.block({ pcm: new Int16Array(decimateToPcm16k(samples, rate)), lost: 0 });
    });
    const opened = context;
    return {
      settle: () => tap.flush(),
      close() {
        tap.disconnect();
        stopTracks();
        void opened.close().catch(() => {});
      },
    };
  } catch (error) {
    stopTracks();
    void context?.close().catch(() => {});
    throw error;
  }
};

interface HostBlock {
  session: number;
  seq: number;
  lost: number;
  at: number;
  pcm: string;
}

/** Little-endian 16-bit samples from base64, in a buffer of their own. */
export function pcmFromBase64(text: string): Int16Array<ArrayBuffer> {
  const bytes = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  const view = new DataView(bytes.buffer);
  const pcm = new Int16Array(bytes.length >> 1);
  for (let i = 0; i < pcm.length; i++) pcm[i] = view.getInt16(i * 2, true);
  return pcm;
}

const hostDevice = createHostDeviceChoice(() => invokeHost<{ id: string }[]>('mic_devices'));

/**
 * The host's capture. Blocks may arrive before the answer that names their session; those of
 * earlier sessions are dropped, and a block missing from the numbering counts as lost.
 */
export const hostMicrophone: MicrophoneSource = async (micId, listener) => {
  const device = await hostDevice(micId);
  let session: number | undefined;
  let closed = false;
  let nextSeq = 0;
  let caughtUp: { blocks: number; done: () => void } | undefined;
  const early: HostBlock[] = [];
  const take = (block: HostBlock) => {
    if (closed || block.session !== session) return;
    const skipped = Math.max(0, block.seq - nextSeq);
    nextSeq = block.seq + 1;
    const pcm = pcmFromBase64(block.pcm);
    listener.block({ pcm, lost: block.lost + skipped * pcm.length, at: block.at });
    if (caughtUp && nextSeq >= caughtUp.blocks) caughtUp.done();
  };
  const unlisten = await Promise.all([
    listenHost<HostBlock>('mic:block', ({ payload }) => (session === undefined ? early.push(payload) : take(payload))),
    listenHost<{ session: number; message: string }>('mic:failed', ({ payload }) => {
      if (!closed && payload.session === session) listener.ended(payload.message);
    }),
  ]);
  const stopListening = () => unlisten.forEach((stop) => stop());
  try {
    ({ session } = await invokeHost<{ session: number }>('mic_open', { device }));
  } catch (error) {
    stopListening();
    throw error;
  }
  early.splice(0).forEach(take);
  return {
    // The host sends its part-filled block and says how many it has sent; they may still be on
    // their way behind a busy page.
    async settle() {
      const mark = await invokeHost<{ blocks: number } | null>('mic_mark').catch(() => null);
      if (!mark || closed || nextSeq >= mark.blocks) return;
      await new Promise<void>((done) => {
        const timer = setTimeout(finish, SETTLE_WAIT_MS);
        function finish() {
          clearTimeout(timer);
          caughtUp = undefined;
          done();
        }
        caughtUp = { blocks: mark.blocks, done: finish };
      });
    },
    close() {
      if (closed) return;
      closed = true;
      caughtUp?.done();
      stopListening();
      void invokeHost('mic_close').catch(() => {});
    },
  };
};

/**
 * The samples of `block` taken from `since` (milliseconds since 1970) on, if any; a block without
 * a time is kept whole. The host's times err late, so nothing said after `since` is cut.
 */
export function samplesSince(block: MicrophoneBlock, since: number): MicrophoneBlock | undefined {
  if (block.at === undefined) return block;
  const before = Math.floor(((since - block.at) * PCM_SAMPLE_RATE) / 1000);
  if (before <= 0) return block;
  return before < block.pcm.length ? { pcm: block.pcm.slice(before), lost: 0, at: since } : undefined;
}

export interface MicrophoneHub {
  /**
   * Listens to the microphone, opening it for the first listener; the returned close stops
   * listening. A listener joining an open capture `since` a time (milliseconds since 1970) first
   * hears what it still holds from then on: a press the busy page heard of late records from the press.
   */
  listen(micId: string, listener: MicrophoneListener, since?: number): Promise<MicrophoneCapture>;
}

/**
 * How much of an open capture the hub keeps for listeners who join late, in samples: more than a
 * busy page takes to hear of a press, and no more than a press time gone wrong could add before it.
 */
const KEPT_FOR_LATE_SAMPLES = 2 * PCM_SAMPLE_RATE;

/**
 * One capture for every listener: opened by the first, closed after the last. A listener joining
 * an open capture hears the device it was opened with.
 */
export function createMicrophoneHub(source: () => MicrophoneSource): MicrophoneHub {
  const listeners = new Set<MicrophoneListener>();
  let capture: Promise<MicrophoneCapture> | undefined;
  let kept: MicrophoneBlock[] = [];
  let keptSamples = 0;
  const forget = () => {
    kept = [];
    keptSamples = 0;
  };
  const fanOut: MicrophoneListener = {
    block(block) {
      kept.push(block);
      keptSamples += block.pcm.length;
      while (keptSamples - kept[0].pcm.length >= KEPT_FOR_LATE_SAMPLES) keptSamples -= kept.shift()!.pcm.length;
      listeners.forEach((l) => l.block(block));
    },
    ended(reason) {
      const ending = [...listeners];
      listeners.clear();
      forget();
      void capture?.then((open) => open.close()).catch(() => {});
      capture = undefined;
      ending.forEach((l) => l.ended(reason));
    },
  };
  return {
    async listen(micId, listener, since) {
      for (const block of capture && since !== undefined ? kept : []) {
        const heard = block.at === undefined ? undefined : samplesSince(block, since!);
        if (heard) listener.block(heard);
      }
      listeners.add(listener);
      const opening = (capture ??= source()(micId, fanOut));
      try {
        await opening;
      } catch (error) {
        listeners.delete(listener);
        if (capture === opening) capture = undefined;
        throw error;
      }
      let listening = true;
      return {
        settle: () => opening.then((open) => open.settle()),
        close() {
          if (!listening) return;
          listening = false;
          listeners.delete(listener);
          if (listeners.size > 0 || capture !== opening) return;
          capture = undefined;
          forget();
          void opening.then((open) => open.close());
        },
      };
    },
  };
}

/** What a host without a capture of its own answers; the page's capture serves there. */
export const NO_HOST_CAPTURE = 'The microphone cannot be captured on this platform';

/** The host's capture in the window, the page's in a plain browser or where the host has none. */
export const hostOrWebMicrophone: MicrophoneSource = async (micId, listener) => {
  if (!window.kestoHost) return webMicrophone(micId, listener);
  try {
    return await hostMicrophone(micId, listener);
  } catch (error) {
    if (errorText(error) !== NO_HOST_CAPTURE) throw error;
    return webMicrophone(micId, listener);
  }
};

export const sharedMicrophone = createMicrophoneHub(() => hostOrWebMicrophone);
