// Hands-free talking: the wake channel kept open while it may be, and what a wake does.
import { errorText } from '../foundation/errorText';
import { NOTHING_UNDERSTOOD } from '../voice/pushToTalk';
import type { WakeChannel } from '../voice/wakeChannel';

export interface WakeEffectInputs {
  wakeWord: boolean;
  connected: boolean;
}

export interface WakeEffectDeps {
  open(onWake: (command: string) => void, onStatus: (status: string) => void): Promise<WakeChannel>;
  onWake(channel: WakeChannel, command: string): void;
  setWakeStatus(status: string): void;
}

/**
 * Opens the channel when the wake word is on and the Core connected; the returned undo stops it,
 * also when opening is still under way.
 */
export function startWakeEffect(inputs: WakeEffectInputs, deps: WakeEffectDeps): () => void {
  if (!inputs.wakeWord || !inputs.connected) {
    deps.setWakeStatus('');
    return () => {};
  }
  let undone = false;
  let channel: WakeChannel | null = null;
  deps
    .open(
      (command) => {
        if (channel && !undone) deps.onWake(channel, command);
      },
      (status) => {
        if (!undone) deps.setWakeStatus(status);
      },
    )
    .then(
      (opened) => {
        if (undone) opened.stop();
        else channel = opened;
      },
      (error: unknown) => {
        if (!undone) deps.setWakeStatus(`wake: ${errorText(error)}`);
      },
    );
  return () => {
    undone = true;
    channel?.stop();
    channel = null;
  };
}

export interface WakeHandlerDeps {
  isConnected(): boolean;
  stopSpeech(): void;
  isSpeechPlaying(): boolean;
  /** Sets "listening" and the recording flag, records until the speaker stops, and gives the text. */
  recordCommand(): Promise<string>;
  /** Sends the text and settles when its run has ended. */
  sendMessage(text: string): Promise<void>;
  setIdle(): void;
  setNotice(notice: string): void;
  sleep(ms: number): Promise<void>;
  /** Milliseconds on a steady clock. */
  now(): number;
}

const SPEECH_WAIT_STEP_MS = 200;
const SPEECH_WAIT_LIMIT_MS = 60_000;

/** Handles one wake at a time; the channel stays paused until the reply has been spoken. */
export function createWakeHandler(deps: WakeHandlerDeps) {
  let busy = false;
  return async function handleWake(channel: WakeChannel, command: string): Promise<void> {
    if (busy || !deps.isConnected()) return;
    busy = true;
    channel.pause(true);
    deps.stopSpeech();
    try {
      const text = command.trim() || (await deps.recordCommand()).trim();
      if (text) await deps.sendMessage(text);
      else {
        deps.setNotice(NOTHING_UNDERSTOOD);
        deps.setIdle();
      }
    } catch (error) {
      deps.setNotice(`Speech: ${errorText(error)}`);
      deps.setIdle();
    } finally {
      // By the clock, not by counting steps: a timer that fires late (a window in the background)
      // would otherwise stretch the wait far beyond its limit.
      const waitStart = deps.now();
      while (deps.isSpeechPlaying() && deps.now() - waitStart < SPEECH_WAIT_LIMIT_MS) await deps.sleep(SPEECH_WAIT_STEP_MS);
      channel.pause(false);
      busy = false;
    }
  };
}
