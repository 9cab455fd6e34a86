// The main screen's views that its first frame does not need: each comes in its own file when it
// first shows, and all are fetched once the world has drawn so that opening them stays instant.
import { dialogBox } from '../foundation/dialogs';
import { onDemand } from '../foundation/onDemand';

export const TeamOverlay = onDemand(() => import('../world/chrome/TeamOverlay').then((module) => module.TeamOverlay));
export const WorkPanel = onDemand(() => import('../panels/work/WorkPanel').then((module) => module.WorkPanel));
export const SourcesPanel = onDemand(() => import('../panels/sources/SourcesPanel').then((module) => module.SourcesPanel));
export const AddSourceForm = onDemand(() => import('../panels/sources/AddSourceForm').then((module) => module.AddSourceForm));
export const KnowledgePanel = onDemand(() =>
  import('../panels/knowledge/KnowledgePanel').then((module) => module.KnowledgePanel),
);
export const InboxPanel = onDemand(() => import('../panels/inbox/InboxPanel').then((module) => module.InboxPanel));
export const MissionPanel = onDemand(() => import('../missions/panel/MissionPanel').then((module) => module.MissionPanel));
export const SettingsPanel = onDemand(() => import('../panels/SettingsPanel').then((module) => module.SettingsPanel));
export const SpecialistWindows = onDemand(() =>
  import('../world/windows/SpecialistWindows').then((module) => module.SpecialistWindows),
);
export const FirstRunLayer = onDemand(() => import('../panels/FirstRunLayer').then((module) => module.FirstRunLayer));
export const ChatLayer = onDemand(() => import('../world/chrome/ChatLayer').then((module) => module.ChatLayer));

const all = [
  TeamOverlay,
  WorkPanel,
  SourcesPanel,
  AddSourceForm,
  KnowledgePanel,
  InboxPanel,
  MissionPanel,
  SettingsPanel,
  SpecialistWindows,
  FirstRunLayer,
  ChatLayer,
  dialogBox,
];

export function prefetchOnDemandViews(): void {
  for (const view of all) view.prefetch();
}
