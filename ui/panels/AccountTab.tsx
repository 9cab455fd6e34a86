import type { ConnectionStatus } from '../conversation/types';
import { KEY_IN_STORAGE, KEY_NOT_REMOVED, KEY_NOT_STORED, KEY_NOT_YET_AVAILABLE, RETRY_KEYRING, type KeyState } from '../foundation/keyring';
import type { Settings } from '../foundation/settings';
import type { SettingsEditor } from './settingsEditor';

interface AccountTabProps {
  settings: Settings;
  connection: ConnectionStatus;
  editor: SettingsEditor;
  keyState: KeyState;
  retryKeyring(): void;
}

type TextField = 'userName' | 'assistantName' | 'baseUrl' | 'bridgeUrl' | 'apiKey';

const fields: { label: string; field: TextField; placeholder?: string; masked?: boolean }[] = [
  { label: 'Your name', field: 'userName' },
  { label: 'Assistant name', field: 'assistantName' },
  { label: 'Core address', field: 'baseUrl' },
  { label: 'Bridge address', field: 'bridgeUrl', placeholder: 'http://127.0.0.1:8643' },
  { label: 'API key', field: 'apiKey', masked: true },
];

export function AccountTab({ settings, connection, editor, keyState, retryKeyring }: AccountTabProps) {
  return (
    <>
      <h2 class="settings-heading">ACCOUNT</h2>
      <p class="settings-lead">Profile and connection to the Core.</p>
      <div class="settings-card settings-fields">
        {fields.map(({ label, field, placeholder, masked }) => (
          <label key={field} class="settings-field">
            <span>{label}</span>
            <input
              type={masked ? 'password' : 'text'}
              value={settings[field]}
              placeholder={placeholder}
              spellcheck={false}
              autocomplete="off"
              onInput={(event) => editor.edit({ [field]: event.currentTarget.value })}
            />
          </label>
        ))}
        <div class="settings-save-row">
          <button type="button" class="settings-save" onClick={() => editor.saveAll()}>
            SAVE &amp; CONNECT
          </button>
          <span class="settings-connection">{connection.detail}</span>
        </div>
        {keyState.place === 'storage' && (
          <p class="settings-key-place">
            {keyState.writeRefused ? `${KEY_NOT_STORED}: ${keyState.writeRefused}` : KEY_IN_STORAGE}
          </p>
        )}
        {keyState.place === 'keyring' && keyState.removalRefused && (
          <p class="settings-key-place settings-key-refused">
            {KEY_NOT_REMOVED}: {keyState.removalRefused}
          </p>
        )}
        {keyState.place === 'waiting' && (
          <p class="settings-key-place settings-key-waiting">
            <span>
              {KEY_NOT_YET_AVAILABLE}: {keyState.reason}
            </span>
            <button type="button" class="settings-retry" onClick={retryKeyring}>
              {RETRY_KEYRING}
            </button>
          </p>
        )}
      </div>
    </>
  );
}
