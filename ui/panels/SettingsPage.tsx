import { useEffect } from 'preact/hooks';
import { useFocusEntry } from '../foundation/focusEntry';
import { useSyncExternalStore } from '../foundation/viewHooks';
import type { ConnectionStatus } from '../conversation/types';
import type { KeyState } from '../foundation/keyring';
import type { Settings } from '../foundation/settings';
import type { TalkKeyState } from '../voice/globalTalkKey';
import { AccountTab } from './AccountTab';
import { PermissionsTab } from './PermissionsTab';
import { VoiceTab } from './VoiceTab';
import type { RuleRemovalDeps, SettingsPanelState, SettingsTab } from './settingsPanelState';
import type { SettingsEditor } from './settingsEditor';
import './settings.css';

export interface RulesService {
  fetchRules(signal: AbortSignal): Promise<readonly string[]>;
  removeRule(pattern: string, signal: AbortSignal): Promise<void>;
}

export interface SettingsPageProps {
  panel: SettingsPanelState;
  settings: Settings;
  connection: ConnectionStatus;
  editor: SettingsEditor;
  /** Where the API key is kept; the account tab says so when it is not the system keyring. */
  keyState: KeyState;
  /** Asks a keyring that has not handed over the key for it again. */
  retryKeyring(): void;
  rules: RulesService;
  confirm: RuleRemovalDeps['confirm'];
  /** The main screen's lifetime: a removal once confirmed runs to its end after the page closes. */
  lifetime: AbortSignal;
  statusLine: RuleRemovalDeps['statusLine'];
  mediaDevices: Pick<MediaDevices, 'enumerateDevices'> | undefined;
  /** The open-chat key as this platform writes it, named in the voice tab. */
  openChatKey: string;
  talkKey: TalkKeyState;
  onClose(): void;
}

const tabs: { id: SettingsTab; label: string }[] = [
  { id: 'account', label: 'ACCOUNT' },
  { id: 'permissions', label: 'PERMISSIONS' },
  { id: 'voice', label: 'VOICE' },
];

export function SettingsPage(props: SettingsPageProps) {
  const { panel, settings, editor, mediaDevices } = props;
  const view = useSyncExternalStore(panel.subscribe, panel.snapshot);
  const box = useFocusEntry<HTMLElement>();

  useEffect(() => {
    void panel.refreshDevices(mediaDevices);
  }, [panel, mediaDevices]);

  return (
    <section class="settings-page" aria-label="Settings" tabIndex={-1} ref={box}>
      <nav class="settings-nav">
        <h1 class="settings-title">SETTINGS</h1>
        {tabs.map((tab) => (
          <button
            key={tab.id}
            type="button"
            class={`settings-tab${view.tab === tab.id ? ' chosen' : ''}`}
            aria-current={view.tab === tab.id ? 'page' : undefined}
            onClick={() => panel.selectTab(tab.id)}
          >
            {tab.label}
          </button>
        ))}
        <button type="button" class="settings-tab settings-close" onClick={props.onClose}>
          ← CLOSE
        </button>
      </nav>
      <div class="settings-main">
        {view.tab === 'account' && <AccountTab settings={settings} connection={props.connection} editor={editor} keyState={props.keyState} retryKeyring={props.retryKeyring} />}
        {view.tab === 'permissions' && (
          <PermissionsTab
            assistantName={settings.assistantName}
            desktopNotifications={settings.desktopNotifications}
            toggleDesktopNotifications={() => editor.saveWith({ desktopNotifications: !settings.desktopNotifications })}
            apiKey={settings.apiKey}
            rules={view.rules}
            rulesNote={view.rulesNote}
            loadRules={(loadSignal) => void panel.loadRules(props.rules.fetchRules, loadSignal)}
            removeRule={(rule) =>
              void panel.removeRule(
                rule,
                { confirm: props.confirm, removeRule: props.rules.removeRule, statusLine: props.statusLine },
                props.lifetime,
              )
            }
          />
        )}
        {view.tab === 'voice' && (
          <VoiceTab
            settings={settings}
            microphones={view.microphones}
            speakers={view.speakers}
            editor={editor}
            openChatKey={props.openChatKey}
            talkKey={props.talkKey}
          />
        )}
      </div>
    </section>
  );
}
