// Speaks reply pieces in the order asked: syntheses run side by side, playback one clip at a
// time. The generation counter lets any new action silence everything at once.
import { errorText } from '../foundation/errorText';
import { createAudioPlayer, type PlayableMedia } from './media';
import { trackPlaybackLevel } from './playbackLevel';

export interface SpeechQueueDeps {
  /** The settings' `voiceReplies` switch, read at every call. */
  voiceReplies(): boolean;
  synthesize(text: string): Promise<ArrayBuffer>;
  /** Defaults to an audio element on the default output. */
  createPlayer?(bytes: ArrayBuffer): PlayableMedia;
  /** Defaults to driving the shared level meter. */
  trackPlaybackLevel?(player: PlayableMedia, bytes: ArrayBuffer): void;
  setAssistantState(state: 'speaking' | 'idle'): void;
  setNotice(text: string): void;
}

export interface SpeechQueue {
  /** Queues a text for synthesis and playback (nothing when voice replies are off). */
  speak(text: string): void;
  /** Silences everything queued or playing; pending syntheses are never played. Ends "speaking". */
  stopSpeech(): void;
  /** True while a player loop of the current generation runs. */
  isPlaying(): boolean;
  /** Set by every `speak`; the conversation reads it to stop cutting eagerly. */
  spokeThisTurn(): boolean;
  clearSpokeThisTurn(): void;
}

export function createSpeechQueue(deps: SpeechQueueDeps): SpeechQueue {
  const { createPlayer = createAudioPlayer, trackPlaybackLevel: trackLevel = trackPlaybackLevel } = deps;
  let queue: Promise<ArrayBuffer | undefined>[] = [];
  let playing = false;
  /** The current generation has put the assistant into "speaking". */
  let speaking = false;
  let currentPlayer: PlayableMedia | undefined;
  let generation = 0;
  let spoke = false;
  let voiceErrorShown = false;

  const synthesize = (text: string) =>
    deps.synthesize(text).catch((error: unknown) => {
      if (!voiceErrorShown) {
        voiceErrorShown = true;
        deps.setNotice(`Voice off — ${errorText(error)}`);
      }
      return undefined;
    });

  const playToEnd = (player: PlayableMedia) =>
    new Promise<void>((done) => {
      for (const event of ['ended', 'error', 'pause']) player.addEventListener(event, () => done(), { once: true });
      player.play().catch(() => done());
    });

  async function runPlayer(ownGeneration: number) {
    playing = true;
    while (queue.length > 0 && ownGeneration === generation) {
      const bytes = await queue.shift();
      if (!bytes || ownGeneration !== generation) continue;
      try {
        const player = createPlayer(bytes);
        currentPlayer = player;
        speaking = true;
        deps.setAssistantState('speaking');
        trackLevel(player, bytes);
        await playToEnd(player);
      } catch {
        // A clip that cannot be played is skipped like a refused start.
      }
      if (ownGeneration === generation) currentPlayer = undefined;
    }
    if (ownGeneration === generation) {
      playing = false;
      speaking = false;
      deps.setAssistantState('idle');
    }
  }

  return {
    speak(text) {
      if (!deps.voiceReplies()) return;
      spoke = true;
      const ownGeneration = generation;
      queue.push(synthesize(text));
      if (!playing) void runPlayer(ownGeneration);
    },
    stopSpeech() {
      generation += 1;
      queue = [];
      currentPlayer?.pause();
      currentPlayer = undefined;
      playing = false;
      // The silenced loop can no longer end its own "speaking"; a loop that never spoke leaves the state alone.
      if (speaking) {
        speaking = false;
        deps.setAssistantState('idle');
      }
    },
    isPlaying: () => playing,
    spokeThisTurn: () => spoke,
    clearSpokeThisTurn() {
      spoke = false;
    },
  };
}
