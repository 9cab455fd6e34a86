// The three ways the settings forms change the record held in memory. Only saving reaches storage;
// replacing the record is what lets the connection check and the state poll follow the edits.
import type { Conversation } from '../conversation/controller';
import { settingsStorage } from '../foundation/keyring';
import type { Settings } from '../foundation/settings';

export interface SettingsAccess {
  current(): Settings;
  replace(next: Settings): void;
  save(record: Settings): void;
}

export interface SettingsEditor {
  /** Typing: the record in memory changes, storage does not. */
  edit(patch: Partial<Settings>): void;
  /** Saves the record as it stands and replaces it with an equal copy, so a fresh poll starts. */
  saveAll(): void;
  /** A switch or choice that applies at once: saves the whole record, unsaved edits included. */
  saveWith(patch: Partial<Settings>): void;
}

export function createSettingsEditor(access: SettingsAccess): SettingsEditor {
  return {
    edit(patch) {
      access.replace({ ...access.current(), ...patch });
    },
    saveAll() {
      const copy = { ...access.current() };
      access.save(copy);
      access.replace(copy);
    },
    saveWith(patch) {
      const next = { ...access.current(), ...patch };
      access.save(next);
      access.replace(next);
    },
  };
}

/** The conversation's record, saved to the app's storage (the key to the keyring). */
export function settingsEditorFor(conversation: Conversation): SettingsEditor {
  return createSettingsEditor({
    current: () => conversation.snapshot().settings,
    replace: conversation.replaceSettings,
    save: (record) => settingsStorage.save(record),
  });
}
