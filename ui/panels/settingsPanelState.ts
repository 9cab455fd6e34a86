// What the settings page remembers while it is closed: the chosen tab, the devices found at its
// last opening and the standing always-allow rules. Held by the main screen for its whole life.
import { createStore } from '../foundation/store';
import { errorText } from '../foundation/errorText';
import { listAudioDevices, type AudioDevice } from './devices';
import { reportStatus, type StatusLine } from './statusLine';

export type SettingsTab = 'account' | 'permissions' | 'voice';

export interface SettingsPanelSnapshot {
  readonly tab: SettingsTab;
  readonly microphones: readonly AudioDevice[];
  readonly speakers: readonly AudioDevice[];
  readonly rules: readonly string[];
  /** "Loading…" while the rules are asked for, why they did not come when they failed (the ones
   * shown before stay); empty once they came. */
  readonly rulesNote: string;
}

export interface RuleRemovalDeps {
  confirm(title: string, options: { body?: string; ok?: string; danger?: boolean }): Promise<boolean>;
  removeRule(pattern: string, signal: AbortSignal): Promise<void>;
  statusLine: StatusLine;
}

export interface SettingsPanelState {
  snapshot(): SettingsPanelSnapshot;
  subscribe(listener: () => void): () => void;
  selectTab(tab: SettingsTab): void;
  refreshDevices(media: Pick<MediaDevices, 'enumerateDevices'> | undefined): Promise<void>;
  loadRules(fetchRules: (signal: AbortSignal) => Promise<readonly string[]>, signal: AbortSignal): Promise<void>;
  removeRule(rule: string, deps: RuleRemovalDeps, signal: AbortSignal): Promise<void>;
}

export const RULE_REMOVED = 'rule removed — restart the Core to apply';

export function createSettingsPanelState(): SettingsPanelState {
  const store = createStore<SettingsPanelSnapshot>({ tab: 'account', microphones: [], speakers: [], rules: [], rulesNote: '' });
  const update = (patch: Partial<SettingsPanelSnapshot>) => store.update((state) => ({ ...state, ...patch }));

  return {
    snapshot: store.snapshot,
    subscribe: store.subscribe,
    selectTab(tab) {
      if (tab !== store.snapshot().tab) update({ tab });
    },
    async refreshDevices(media) {
      try {
        update(await listAudioDevices(media));
      } catch {
        // The lists stay as they were; the selects then show what was found before.
      }
    },
    async loadRules(fetchRules, signal) {
      update({ rulesNote: 'Loading…' });
      try {
        const rules = await fetchRules(signal);
        if (!signal.aborted) update({ rules, rulesNote: '' });
      } catch (error) {
        if (!signal.aborted) update({ rulesNote: `⚠ The rules could not be loaded: ${errorText(error)}` });
      }
    },
    async removeRule(rule, deps, signal) {
      const sure = await deps.confirm('Remove this always-allow rule?', { body: rule, ok: 'Remove', danger: true });
      if (!sure || signal.aborted) return;
      try {
        await deps.removeRule(rule, signal);
      } catch (error) {
        if (!signal.aborted) reportStatus(deps.statusLine, errorText(error));
        return;
      }
      store.update((state) => ({ ...state, rules: state.rules.filter((kept) => kept !== rule) }));
      reportStatus(deps.statusLine, RULE_REMOVED);
    },
  };
}
