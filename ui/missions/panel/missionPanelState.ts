// The mission control panel's own state, fresh each time the panel opens, and what its buttons
// do. Missions themselves live in the store and keep running when the panel closes.
import { errorText } from '../../foundation/errorText';
import { showNotice } from '../../foundation/notices/noticeService';
import type { Settings } from '../../foundation/settings';
import { createStore } from '../../foundation/store';
import type { MissionHandlers, MissionRunner } from '../runner';
import type { MissionStore } from '../store';
import type { OperatorRole } from '../vocabulary';
import type { NodeId } from './missionGraph';

export const BUSINESSES = ['Tandeo', 'Plumora', 'Tolv Management', 'Kestora OS', 'General'] as const;

export const QUICK_BRIEFS: readonly { label: string; business: string; brief: string }[] = [
  {
    label: '20 leads',
    business: 'Tandeo',
    brief:
      'Find 20 Dutch OnlyFans management agencies that could use Tandeo. For each: name, city, website, why they fit, and a one-line personal opener for a DM. Rank by fit.',
  },
  {
    label: '30 ad angles',
    business: 'Plumora',
    brief:
      'Write 30 ad angles for Plumora aimed at creators who are tired of platform fees. Group them by belief (fees, ownership, growth, control). Each angle: hook, 2-line body, CTA.',
  },
  {
    label: 'Landing-page spec',
    business: 'Kestora OS',
    brief:
      'Write a complete landing-page spec for Kestora OS: hero, three benefit blocks, how it works, pricing table (Solo €39 / Studio €99 / Flex €59 / Team €249), FAQ (8 questions), and final CTA. Copy included, ready to build.',
  },
  {
    label: 'YouTube launch plan',
    business: 'Tolv Management',
    brief:
      'Plan the first 10 videos for a Dutch YouTube channel about running businesses with AI agents. Per video: title, hook (first 10 seconds), outline, and thumbnail idea. Order them as a launch sequence.',
  },
];

export type ViewMode = 'canvas' | 'list';
/** A graph node (canvas view) or a role card (list view); one value for both views. */
export type OpenItem = NodeId | OperatorRole;

export interface MissionPanelState {
  selected: string | null;
  brief: string;
  business: string;
  revision: string;
  openItem: OpenItem | null;
  notice: string;
  starting: boolean;
  viewMode: ViewMode;
}

export interface MissionPanelDeps {
  store: MissionStore;
  runner: MissionRunner;
  handlers: MissionHandlers;
  settings(): Settings;
  coreReachable(): boolean;
  confirm(title: string, options: { body?: string; ok: string; danger: true }): Promise<boolean>;
  writeClipboard(text: string): Promise<void>;
  /** Ends when the panel closes. */
  lifetime: AbortSignal;
}

export type MissionPanel = ReturnType<typeof createMissionPanel>;

export function createMissionPanel(deps: MissionPanelDeps) {
  const state = createStore<MissionPanelState>({
    selected: null,
    brief: '',
    business: 'Tandeo',
    revision: '',
    openItem: null,
    notice: '',
    starting: false,
    viewMode: 'canvas',
  });
  const set = (patch: Partial<MissionPanelState>) => state.update((s) => ({ ...s, ...patch }));
  // The panel's own line, and the main screen's notice line, which outlives the panel.
  const report = (notice: string) => {
    set({ notice });
    showNotice(notice);
  };

  return {
    snapshot: state.snapshot,
    subscribe: state.subscribe,
    setBrief: (brief: string) => set({ brief }),
    setBusiness: (business: string) => set({ business }),
    setRevision: (revision: string) => set({ revision }),
    setViewMode: (viewMode: ViewMode) => set({ viewMode }),
    pickQuickBrief: (quick: { brief: string; business: string }) => set({ brief: quick.brief, business: quick.business }),
    select: (selected: string | null) => set({ selected, openItem: null }),
    /** Opens an item, or closes it when it is the open one. */
    toggleItem: (item: OpenItem) => state.update((s) => ({ ...s, openItem: s.openItem === item ? null : item })),
    closeItem: () => set({ openItem: null }),

    /** When the panel opens and whenever the settings change while it is open. */
    async load(): Promise<void> {
      const settings = deps.settings();
      if (!settings.apiKey) return;
      try {
        await deps.store.loadMissions(settings, deps.lifetime);
      } catch (error) {
        if (!deps.lifetime.aborted) report(errorText(error));
      }
    },

    async launch(): Promise<void> {
      const { brief, business, starting } = state.snapshot();
      if (!brief.trim() || !deps.coreReachable() || starting) return;
      set({ starting: true, notice: '' });
      try {
        const mission = await deps.runner.startMission(deps.settings(), brief, business, deps.handlers);
        set({ selected: mission.id, brief: '', openItem: null });
      } catch (error) {
        report(`✗ ${errorText(error)}`);
      } finally {
        set({ starting: false });
      }
    },

    revise(): void {
      const { selected, revision } = state.snapshot();
      if (selected === null || !revision.trim()) return;
      deps.runner.reviseMission(deps.settings(), selected, revision, deps.handlers);
      set({ revision: '' });
    },

    resume(id: string): void {
      deps.runner.resumeMission(deps.settings(), id, deps.handlers);
    },

    async stop(id: string): Promise<void> {
      const confirmed = await deps.confirm('Stop this mission?', {
        body: 'Finished steps are kept; you can resume later.',
        ok: 'Stop',
        danger: true,
      });
      if (confirmed) await deps.runner.stopMission(deps.settings(), id);
    },

    async remove(id: string, title: string): Promise<void> {
      if (!(await deps.confirm(`Delete mission "${title}"?`, { ok: 'Delete', danger: true }))) return;
      if (state.snapshot().selected === id) set({ selected: null, openItem: null });
      deps.store.deleteMission(deps.settings(), id, deps.lifetime).catch((error: unknown) => {
        if (!deps.lifetime.aborted) report(errorText(error));
      });
    },

    async copy(text: string): Promise<void> {
      try {
        await deps.writeClipboard(text);
        report('✓ copied');
      } catch {
        report('✗ copy failed');
      }
    },
  };
}
