// The panels' states and the missions, wired to the Bridge's panel requests. They come in a file of
// their own, fetched after the first frame or when a panel first asks for them.
import { confirmDialog, promptDialog } from '../foundation/dialogs';
import type { Lifetime } from '../foundation/lifetime';
import type { Settings } from '../foundation/settings';
import { createMissionRunner, type MissionHandlers, type MissionRunner } from '../missions/runner';
import { createMissionStore, type MissionStore } from '../missions/store';
import { createKnowledge, type Knowledge } from '../panels/knowledge/knowledgeState';
import { createSources, type Sources } from '../panels/sources/sourcesState';
import type { StatusLine } from '../panels/statusLine';
import {
  addSource,
  createMission,
  deleteDocument,
  deleteMission,
  fetchCatalog,
  fetchDocumentText,
  fetchDocuments,
  fetchMemories,
  fetchRoleTemplates,
  installIntegration,
  listMissions,
  loginIntegration,
  removeIntegration,
  removeSource,
  saveMission,
  testSource,
  uploadDocument,
} from '../services/bridgePanels';
import type { stopRun, streamRun } from '../services/coreRun';

/** What the states read from the main screen. */
export interface PanelStatesContext {
  settings(): Settings;
  /** Reads the Bridge's state again, fresh. */
  refreshState(): Promise<void>;
  statusLine: StatusLine;
  lifetime: Lifetime;
}

export interface Missions {
  store: MissionStore;
  runner: MissionRunner;
  handlers: MissionHandlers;
}

const hasKey = ({ settings }: PanelStatesContext) => () => settings().apiKey !== '';

export function knowledgeFor(context: PanelStatesContext): Knowledge {
  const { settings } = context;
  return createKnowledge({
    fetchMemories: (abort) => fetchMemories(settings(), abort),
    fetchDocuments: (abort) => fetchDocuments(settings(), abort),
    fetchDocumentText: (name, abort) => fetchDocumentText(settings(), name, abort),
    uploadDocument: (file, abort) => uploadDocument(settings(), file, abort),
    deleteDocument: (name, abort) => deleteDocument(settings(), name, abort),
    confirmDelete: (name) => confirmDialog(`Delete '${name}'?`, { ok: 'Delete', danger: true }),
    hasKey: hasKey(context),
    statusLine: context.statusLine,
    lifetime: context.lifetime.signal,
  });
}

export function sourcesFor(context: PanelStatesContext): Sources {
  const { settings } = context;
  return createSources({
    fetchCatalog: (abort) => fetchCatalog(settings(), abort),
    installIntegration: (name, keys, abort) => installIntegration(settings(), name, keys, abort),
    loginIntegration: (name, abort) => loginIntegration(settings(), name, abort),
    removeIntegration: (name, abort) => removeIntegration(settings(), name, abort),
    testSource: (id, abort) => testSource(settings(), id, abort),
    removeSource: (id, abort) => removeSource(settings(), id, abort),
    addSource: (form, abort) => addSource(settings(), form, abort),
    refreshState: context.refreshState,
    confirm: confirmDialog,
    askSecret: (title, options) => promptDialog(title, { ...options, masked: true }),
    later: context.lifetime.timeout,
    hasKey: hasKey(context),
    statusLine: context.statusLine,
    lifetime: context.lifetime.signal,
  });
}

/** The runs are a Core run's code, which the start fetches on its own. */
export function missionsFor(
  context: PanelStatesContext,
  runs: { streamRun: typeof streamRun; stopRun: typeof stopRun },
  handlers: MissionHandlers,
): Missions {
  const lifetime = context.lifetime.signal;
  const store = createMissionStore({ bridge: { listMissions, saveMission, deleteMission, fetchRoleTemplates }, lifetime });
  const runner = createMissionRunner({ store, services: { createMission, ...runs }, lifetime });
  return { store, runner, handlers };
}
