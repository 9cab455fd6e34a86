import type { ConnectionStatus } from '../conversation/types';
import type { Settings } from '../foundation/settings';
import { Sheet } from './Sheet';
import type { SettingsEditor } from './settingsEditor';

interface ConnectionSheetProps {
  settings: Settings;
  connection: ConnectionStatus;
  notice: string;
  editor: SettingsEditor;
  onHide(): void;
}

export function ConnectionSheet({ settings, connection, notice, editor, onHide }: ConnectionSheetProps) {
  const text = (field: 'baseUrl' | 'bridgeUrl' | 'apiKey' | 'userName' | 'assistantName') => ({
    value: settings[field],
    onInput: (event: { currentTarget: HTMLInputElement }) => editor.edit({ [field]: event.currentTarget.value }),
  });
  return (
    <Sheet label="Connection to the Core" onBackdrop={onHide}>
      <form
        class="sheet-form"
        onSubmit={(event) => {
          event.preventDefault();
          editor.saveAll();
          onHide();
        }}
      >
        <h2 class="sheet-heading">Connection to the Core</h2>
        <p class="sheet-muted">
          The Core is the server {settings.assistantName} lives in. Local: <code>http://127.0.0.1:8642</code>.
        </p>
        <label class="sheet-label">
          Core address
          <input type="text" spellcheck={false} {...text('baseUrl')} />
        </label>
        <label class="sheet-label">
          Bridge address (empty = same machine, port 8643)
          <input type="text" spellcheck={false} placeholder="http://127.0.0.1:8643" {...text('bridgeUrl')} />
        </label>
        <label class="sheet-label">
          API key
          <input
            type="password"
            autocomplete="off"
            placeholder="API_SERVER_KEY from ~/.hermes/profiles/kesto/.env"
            {...text('apiKey')}
          />
        </label>
        <div class="sheet-pair">
          <label class="sheet-label">
            Your name
            <input type="text" {...text('userName')} />
          </label>
          <label class="sheet-label">
            Assistant name
            <input type="text" {...text('assistantName')} />
          </label>
        </div>
        <label class="sheet-check">
          <input
            type="checkbox"
            checked={settings.voiceReplies}
            onChange={(event) => editor.edit({ voiceReplies: event.currentTarget.checked })}
          />{' '}
          Speak replies out loud
        </label>
        <label class="sheet-check">
          <input
            type="checkbox"
            checked={settings.wakeWord}
            onChange={(event) => editor.edit({ wakeWord: event.currentTarget.checked })}
          />{' '}
          Always listen for "Hey {settings.assistantName}" (local)
        </label>
        <p class="sheet-status">
          Status: {connection.detail}
          {notice && ` · ${notice}`}
        </p>
        <div class="sheet-buttons">
          <span class="sheet-gap" />
          <button type="button" class="sheet-secondary" onClick={onHide}>
            Close
          </button>
          <button type="submit" class="sheet-primary">
            Save &amp; connect
          </button>
        </div>
      </form>
    </Sheet>
  );
}
