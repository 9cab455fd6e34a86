// Push-to-talk for the main screen: records exactly as long as the hold, transcribes early during
// pauses so a text is often ready at release, and sends what was said.
import { errorText } from '../foundation/errorText';
import { openRecording, type OpenRecording, type Recording } from './capture';
import { createEarlyTranscriptions, type EarlyTranscriptions } from './earlyTranscription';
import { reportMicLevel, resetLevel } from './level';

const TICK_MS = 40;
/** What a recording in which no words were understood ends with. */
export const NOTHING_UNDERSTOOD = "Didn't catch that";
const QUIET_RMS = 0.01;
const PAUSE_FOR_EARLY_MS = 500;

/** What push-to-talk reads and changes on the main screen. */
export interface PushToTalkScreen {
  /** The one hold in progress; the screen keeps it between press and release (a ref). */
  hold: { current: PushToTalkHold | undefined };
  recording(): boolean;
  connected(): boolean;
  micId(): string;
  setRecording(recording: boolean): void;
  setAssistantState(state: 'listening' | 'thinking' | 'idle'): void;
  setNotice(text: string): void;
  stopSpeech(): void;
  transcribe(audio: Blob): Promise<string>;
  sendMessage(text: string): Promise<void>;
}

export interface PushToTalkHold {
  recording?: Recording;
  timer?: ReturnType<typeof setInterval>;
  early: EarlyTranscriptions;
  /** Released before the microphone had opened: stop as soon as it has. */
  releasedEarly: boolean;
  /** Released: waiting for the recorder's last chunk. */
  releasing?: boolean;
}

function endHold(screen: PushToTalkScreen, hold: PushToTalkHold) {
  clearInterval(hold.timer);
  hold.recording?.release();
  if (screen.hold.current === hold) screen.hold.current = undefined;
}

/** The recording stopped without a release (the microphone went away): the hold ends without a text. */
function endInterruptedHold(screen: PushToTalkScreen, hold: PushToTalkHold) {
  resetLevel();
  endHold(screen, hold);
  screen.setRecording(false);
  screen.setAssistantState('idle');
  screen.setNotice('Microphone: the recording stopped by itself');
}

export interface PushToTalkPress {
  /** When the press happened (milliseconds since 1970), where known: the recording keeps what was said from then on. */
  at?: number;
  open?: OpenRecording;
}

/** Press: opens the microphone and starts recording (microphone button, space bar, the global talk key). */
export async function startPushToTalk(screen: PushToTalkScreen, { at, open = openRecording }: PushToTalkPress = {}): Promise<void> {
  if (screen.recording() || screen.hold.current || !screen.connected()) return;
  screen.stopSpeech();
  const hold: PushToTalkHold = {
    early: createEarlyTranscriptions(screen.transcribe, () => QUIET_RMS),
    releasedEarly: false,
  };
  screen.hold.current = hold;
  // Shown at the press: the samples count from the microphone's opening, which may take a moment.
  screen.setRecording(true);
  screen.setAssistantState('listening');
  try {
    const recording = await open(screen.micId(), at);
    hold.recording = recording;
    if (screen.hold.current !== hold) return recording.release();
    let silenceStart: number | undefined;
    hold.timer = setInterval(() => {
      if (!recording.isRecording()) return endInterruptedHold(screen, hold);
      const level = recording.level();
      reportMicLevel(level);
      const now = performance.now();
      if (level > QUIET_RMS) silenceStart = undefined;
      else if (silenceStart === undefined) silenceStart = now;
      else if (now - silenceStart > PAUSE_FOR_EARLY_MS) hold.early.tryStart(recording);
    }, TICK_MS);
    recording.start();
  } catch (error) {
    endHold(screen, hold);
    screen.setRecording(false);
    screen.setAssistantState('idle');
    screen.setNotice(`Microphone: ${errorText(error)}`);
    return;
  }
  if (hold.releasedEarly) await stopPushToTalk(screen);
}

/** Release: stops recording, then transcribes and sends (microphone button, space bar). */
export async function stopPushToTalk(screen: PushToTalkScreen): Promise<void> {
  const hold = screen.hold.current;
  if (!hold || hold.releasing) return;
  if (!hold.recording) {
    hold.releasedEarly = true;
    return;
  }
  const { recording } = hold;
  if (!recording.isRecording()) return endInterruptedHold(screen, hold);
  hold.releasing = true;
  clearInterval(hold.timer);
  await recording.finish();
  // Cancelled while the recorder was delivering its last chunk: the screen is gone.
  if (screen.hold.current !== hold) return;

  resetLevel();
  endHold(screen, hold);
  screen.setRecording(false);
  screen.setAssistantState('thinking');

  const blob = recording.snapshot();
  const early = hold.early.covering(recording);
  try {
    const text = (early && (await early.text)) || (await screen.transcribe(blob));
    if (text) await screen.sendMessage(text);
    else {
      screen.setNotice(NOTHING_UNDERSTOOD);
      screen.setAssistantState('idle');
    }
  } catch (error) {
    screen.setNotice(`Speech: ${errorText(error)}`);
    screen.setAssistantState('idle');
  }
}

/** Drops a hold without transcribing, releasing the microphone (the screen going away). */
export function cancelPushToTalk(screen: PushToTalkScreen): void {
  const hold = screen.hold.current;
  if (hold) endHold(screen, hold);
}
