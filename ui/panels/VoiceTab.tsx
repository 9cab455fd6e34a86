import { currentPlatform, thisMachine, type Platform } from '../foundation/platform';
import type { Settings } from '../foundation/settings';
import type { TalkKeyState } from '../voice/globalTalkKey';
import { CapabilityRow } from './CapabilityRow';
import { selectableMicrophones, systemDefaultLabel, type AudioDevice } from './devices';
import type { SettingsEditor } from './settingsEditor';
import { TalkKeyRow } from './TalkKeyRow';

interface VoiceTabProps {
  settings: Settings;
  microphones: readonly AudioDevice[];
  speakers: readonly AudioDevice[];
  editor: SettingsEditor;
  openChatKey: string;
  talkKey: TalkKeyState;
}

const SPEAKER_NOTES: Record<Platform, string> = {
  mac: "Output follows the Mac's own sound setting — macOS does not let an app pick a speaker.",
  other: "Output follows the system's sound setting: the sound server's default output plays the replies.",
};

export function VoiceTab({ settings, microphones, speakers, editor, openChatKey, talkKey }: VoiceTabProps) {
  const platform = currentPlatform();
  return (
    <>
      <h2 class="settings-heading">VOICE &amp; AUDIO</h2>
      <p class="settings-lead">Voice mode, wake word, audio devices.</p>
      <div class="settings-card">
        <CapabilityRow
          symbol="⎵"
          name="Push to talk"
          description={`Hold space to talk, release to send. ${openChatKey} opens chat. Always on.`}
          on
        />
        <TalkKeyRow setting={settings.talkKey} state={talkKey} onChange={(talkKey) => editor.saveWith({ talkKey })} />
        <CapabilityRow
          symbol="◉"
          name={`Wake word — "Hey ${settings.assistantName}"`}
          description={`Always listening, fully on ${thisMachine(platform)}. Audio never leaves your machine.`}
          on={settings.wakeWord}
          onToggle={() => editor.saveWith({ wakeWord: !settings.wakeWord })}
        />
        <CapabilityRow
          symbol="♪"
          name="Speak replies aloud"
          description="Briefings and answers as audio."
          on={settings.voiceReplies}
          onToggle={() => editor.saveWith({ voiceReplies: !settings.voiceReplies })}
        />
      </div>
      <div class="settings-card settings-fields">
        <label class="settings-field">
          <span>Microphone</span>
          <select value={settings.micId} onChange={(event) => editor.saveWith({ micId: event.currentTarget.value })}>
            <option value="">{systemDefaultLabel(microphones.length)}</option>
            {selectableMicrophones(microphones).map((device) => (
              <option key={device.id} value={device.id}>
                {device.label}
              </option>
            ))}
          </select>
        </label>
        <label class="settings-field">
          <span>Speaker</span>
          <select disabled>
            <option>{systemDefaultLabel(speakers.length)}</option>
          </select>
        </label>
        <p class="settings-note">{SPEAKER_NOTES[platform]}</p>
      </div>
    </>
  );
}
