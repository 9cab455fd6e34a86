import { useMemo } from 'preact/hooks';
import { useSyncExternalStore } from '../foundation/viewHooks';
import type { Conversation } from '../conversation/controller';
import { confirmDialog } from '../foundation/dialogs';
import { useOnDemandPart } from '../foundation/onDemand';
import { settingsStorage } from '../foundation/keyring';
import { fetchRules, removeRule } from '../services/bridgePanels';
import type { GlobalTalkKey } from '../voice/globalTalkKey';
import type { Panels } from './panels';
import { settingsEditorFor } from './settingsEditor';
import { SettingsPage, type RulesService } from './SettingsPage';

interface SettingsPanelProps {
  conversation: Conversation;
  panels: Panels;
  /** The open-chat key as this platform writes it. */
  openChatKey: string;
  talkKey: GlobalTalkKey;
  /** The main screen's lifetime, which a confirmed rule removal outlives the page on. */
  lifetime: AbortSignal;
  onClose(): void;
}

/** The settings page over the main screen's conversation, the Bridge and the platform's devices. */
export function SettingsPanel({ conversation, panels, openChatKey, talkKey, lifetime, onClose }: SettingsPanelProps) {
  const panel = useOnDemandPart(panels.settingsPanel);
  const state = useSyncExternalStore(conversation.subscribe, conversation.snapshot);
  const keyState = useSyncExternalStore(settingsStorage.subscribe, settingsStorage.keyState);
  const talkKeyState = useSyncExternalStore(talkKey.subscribe, talkKey.snapshot);
  const editor = useMemo(() => settingsEditorFor(conversation), [conversation]);
  const rules = useMemo<RulesService>(
    () => ({
      fetchRules: (signal) => fetchRules(conversation.snapshot().settings, signal),
      removeRule: (pattern, signal) => removeRule(conversation.snapshot().settings, pattern, signal),
    }),
    [conversation],
  );
  if (!panel) return null;
  return (
    <SettingsPage
      panel={panel}
      settings={state.settings}
      connection={state.connection}
      editor={editor}
      keyState={keyState}
      retryKeyring={() => void settingsStorage.retry()}
      rules={rules}
      confirm={confirmDialog}
      lifetime={lifetime}
      statusLine={panels.statusLine}
      mediaDevices={navigator.mediaDevices}
      openChatKey={openChatKey}
      talkKey={talkKeyState}
      onClose={onClose}
    />
  );
}
