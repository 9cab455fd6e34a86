// Test page: the voice modules against the real microphone, recorder, decoder and player of the
// browser, and the stand-in Bridge named by "?bridge=URL&key=KEY". Driven through window.voicePage.
import { DEFAULT_SETTINGS, type Settings } from '../../ui/foundation/settings.ts';
import { synthesizeSpeech, transcribeAudio } from '../../ui/services/bridge.ts';
import { sampleLevel } from '../../ui/voice/level';
import { cancelPushToTalk, startPushToTalk, stopPushToTalk, type PushToTalkScreen } from '../../ui/voice/pushToTalk';
import { recordUtterance } from '../../ui/voice/recordUtterance';
import { createSpeechQueue } from '../../ui/voice/speechQueue';
import { openWakeChannel, type WakeChannel } from '../../ui/voice/wakeChannel';

const query = new URLSearchParams(location.search);
const settings: Settings = { ...DEFAULT_SETTINGS, bridgeUrl: query.get('bridge') ?? '', apiKey: query.get('key') ?? '' };
const signal = new AbortController().signal;
const transcribe = (audio: Blob) => transcribeAudio(settings, audio, signal);

// Every microphone track handed out, so the test can see that each one was stopped again.
const tracks: MediaStreamTrack[] = [];
const getUserMedia = navigator.mediaDevices.getUserMedia.bind(navigator.mediaDevices);
navigator.mediaDevices.getUserMedia = async (constraints) => {
  const stream = await getUserMedia(constraints);
  tracks.push(...stream.getTracks());
  return stream;
};

// Every audio context made, so the test can see that each one was closed again.
const contexts: AudioContext[] = [];
window.AudioContext = class extends AudioContext {
  constructor(options?: AudioContextOptions) {
    super(options);
    contexts.push(this);
  }
};

const log: string[] = [];
const since = performance.now();
const note = (entry: string) => log.push(`${Math.round(performance.now() - since)} ${entry}`);

let recording = false;
const pushToTalkScreen: PushToTalkScreen = {
  hold: { current: undefined },
  recording: () => recording,
  connected: () => true,
  micId: () => '',
  setRecording: (value) => {
    recording = value;
    note(`recording ${value}`);
  },
  setAssistantState: (state) => note(state),
  setNotice: (text) => note(`notice ${text}`),
  stopSpeech: () => note('stopSpeech'),
  transcribe: (audio) => {
    note(`transcribe ${audio.type} ${audio.size}`);
    return transcribe(audio);
  },
  sendMessage: async (text) => void note(`send ${text}`),
};

let wake: WakeChannel | undefined;
let levelPeak = 0;
let levelTimer: ReturnType<typeof setInterval> | undefined;

const speech = createSpeechQueue({
  voiceReplies: () => true,
  synthesize: (text) => synthesizeSpeech(settings, text, signal),
  setAssistantState: (state) => note(state),
  setNotice: (text) => note(`notice ${text}`),
});

const voicePage = {
  log,
  liveTracks: () => tracks.filter((track) => track.readyState === 'live').length,
  trackCount: () => tracks.length,

  async recordUtterance() {
    const started = performance.now();
    let endpointAt = 0;
    let peakLevel = 0;
    let firstVoiceAt: number | undefined;
    let lastVoiceAt = 0;
    const utterance = await recordUtterance({
      onLevel: (rms) => {
        peakLevel = Math.max(peakLevel, rms);
        // Above the lowest level that can count as voice.
        if (rms > 0.006) {
          lastVoiceAt = performance.now() - started;
          firstVoiceAt ??= lastVoiceAt;
        }
      },
      transcribe: (audio) => {
        note(`early ${audio.size}`);
        return transcribe(audio);
      },
      onEndpoint: () => (endpointAt = performance.now() - started),
    });
    const text = utterance.text ?? (await transcribe(utterance.blob));
    return { endpointAt, firstVoiceAt, lastVoiceAt, peakLevel, early: utterance.text !== undefined, text, type: utterance.blob.type, size: utterance.blob.size };
  },

  /** Chunks the hold in progress has recorded so far. */
  heldChunks: () => pushToTalkScreen.hold.current?.recording?.chunkCount() ?? 0,
  /** Ends every microphone track, as unplugging the device does: the recorder stops by itself. */
  unplugMicrophone: () => tracks.forEach((track) => track.stop()),
  openContexts: () => contexts.filter((context) => context.state !== 'closed').length,
  startPushToTalk: () => startPushToTalk(pushToTalkScreen),
  stopPushToTalk: () => stopPushToTalk(pushToTalkScreen),
  cancelPushToTalk: () => cancelPushToTalk(pushToTalkScreen),

  async openWake() {
    wake = await openWakeChannel(
      settings,
      (command) => note(`wake ${command}`),
      (status) => note(`status ${status}`),
      () => {},
    );
  },
  stopWake: () => wake?.stop(),
  sampleRate: () => new AudioContext().sampleRate,

  speak(text: string) {
    levelPeak = 0;
    clearInterval(levelTimer);
    levelTimer = setInterval(() => (levelPeak = Math.max(levelPeak, sampleLevel())), 16);
    speech.speak(text);
  },
  levelPeak: () => levelPeak,
  level: () => sampleLevel(),
};

declare global {
  interface Window {
    voicePage: typeof voicePage;
  }
}

window.voicePage = voicePage;
