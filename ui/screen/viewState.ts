// What the main screen shows over the world: the open panel or specialist, the chat layer, talk
// mode, the view mode and the sheets. Plain state and operations; the views only render it.
import { createStore } from '../foundation/store';
import type { RailPanelId } from '../world/chrome/Rail';

export type { RailPanelId };
export type PanelId = RailPanelId | 'settings';

export interface ViewState {
  openPanel: PanelId | null;
  openSpecialist: string | null;
  /** The specialist chat window's input; emptied whenever a specialist is opened. */
  specialistDraft: string;
  detailed: boolean;
  chatOpen: boolean;
  talkMode: boolean;
  teamZoom: number;
  connectionSheetOpen: boolean;
  /** 0 hides onboarding; 1 to 3 is the step shown. */
  onboardingStep: number;
  addSourceOpen: boolean;
  /** The mission the mission control panel shows on opening, asked for by a desktop notification;
   * a new object for each request. */
  missionShown: { id: string } | null;
  /** The inbox's chosen channel: a mail account, "telegram" or "whatsapp"; kept while the inbox is closed. */
  inboxChannel: string;
}

export interface ViewDeps {
  /** Stores the view mode; the body's "simple" class follows it. */
  persistDetailed(detailed: boolean): void;
  /** Only ids of the team that are not dim can be opened. */
  canOpen(id: string): boolean;
}

const ZOOM_MIN = 0.6;
const ZOOM_MAX = 1.4;

const clampZoom = (zoom: number) => Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, Math.round(zoom * 10) / 10));

/** Nothing floats over the world, so the banner, subtitle and hint may show. */
export function isWorldBare(view: ViewState): boolean {
  return (
    view.openSpecialist === null &&
    view.openPanel === null &&
    !view.chatOpen &&
    view.onboardingStep === 0 &&
    !view.addSourceOpen &&
    !view.connectionSheetOpen
  );
}

export type MainView = ReturnType<typeof createMainView>;

export function createMainView(start: { detailed: boolean; connectionSheetOpen: boolean }, deps: ViewDeps) {
  const store = createStore<ViewState>({
    openPanel: null,
    openSpecialist: null,
    specialistDraft: '',
    detailed: start.detailed,
    chatOpen: false,
    talkMode: false,
    teamZoom: 1,
    connectionSheetOpen: start.connectionSheetOpen,
    onboardingStep: 0,
    addSourceOpen: false,
    inboxChannel: 'telegram',
    missionShown: null,
  });
  const set = (patch: Partial<ViewState>) => store.update((s) => ({ ...s, ...patch }));
  deps.persistDetailed(start.detailed);

  const closeAll = () => set({ openSpecialist: null, openPanel: null });

  return {
    snapshot: store.snapshot,
    subscribe: store.subscribe,
    /** Opens a specialist, or closes it when it is the open one; nothing closes everything. */
    focus(id: string | null): void {
      if (id === null) return closeAll();
      if (!deps.canOpen(id)) return;
      store.update((s) => ({
        ...s,
        openPanel: null,
        specialistDraft: '',
        openSpecialist: s.openSpecialist === id ? null : id,
      }));
    },
    closeAll,
    /** A rail panel button: closes the open specialist and toggles its panel. */
    toggleRailPanel(id: RailPanelId): void {
      store.update((s) => ({ ...s, openSpecialist: null, openPanel: s.openPanel === id ? null : id }));
    },
    /** The settings button leaves an open specialist open. */
    toggleSettings(): void {
      store.update((s) => ({ ...s, openPanel: s.openPanel === 'settings' ? null : 'settings' }));
    },
    setOpenPanel: (openPanel: PanelId | null) => set({ openPanel }),
    /** Opens the inbox on the given channel, closing the open specialist. */
    openInbox: (inboxChannel: string) => set({ openSpecialist: null, openPanel: 'inbox', inboxChannel }),
    setInboxChannel: (inboxChannel: string) => set({ inboxChannel }),
    /** Mission control, on the given mission. */
    openMission: (id: string) => set({ openSpecialist: null, openPanel: 'operator', missionShown: { id } }),
    toggleDetailed(): void {
      const detailed = !store.snapshot().detailed;
      set({ detailed });
      deps.persistDetailed(detailed);
    },
    openChat: () => set({ chatOpen: true }),
    closeChat: () => set({ chatOpen: false }),
    toggleTalkMode: () => store.update((s) => ({ ...s, talkMode: !s.talkMode })),
    /**
     * Escape closes the topmost layer only: the add-source form, else the chat layer, else settings
     * over a specialist, else the open panel or specialist; with none open it leaves talk mode.
     * Speech is the caller's to stop.
     */
    escape: () =>
      store.update((s) => {
        if (s.addSourceOpen) return { ...s, addSourceOpen: false };
        if (s.chatOpen) return { ...s, chatOpen: false };
        if (s.openPanel === 'settings' && s.openSpecialist !== null) return { ...s, openPanel: null };
        if (s.openPanel !== null || s.openSpecialist !== null) return { ...s, openPanel: null, openSpecialist: null };
        return { ...s, talkMode: false };
      }),
    zoomTeam: (step: number) => store.update((s) => ({ ...s, teamZoom: clampZoom(s.teamZoom + step) })),
    setSpecialistDraft: (specialistDraft: string) => set({ specialistDraft }),
    setConnectionSheetOpen: (connectionSheetOpen: boolean) => set({ connectionSheetOpen }),
    setOnboardingStep: (onboardingStep: number) => set({ onboardingStep }),
    setAddSourceOpen: (addSourceOpen: boolean) => set({ addSourceOpen }),
  };
}
