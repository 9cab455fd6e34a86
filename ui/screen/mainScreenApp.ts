// Everything the main screen holds for its lifetime, wired to the real services: the conversation,
// the view state, the team, the speech queue, push-to-talk and the panels' shared pieces.
import { createConversation, type Conversation } from '../conversation/controller';
import { confirmDialog } from '../foundation/dialogs';
import { loadDetailed, loadSettings, saveDetailed } from '../foundation/settings';
import { createPanels, type Panels } from '../panels/panels';
import { reportStatus } from '../panels/statusLine';
import {
  deleteSpecialist,
  fetchAppConfig,
  fetchAutomations,
  fetchSpecialists,
  fetchState,
  synthesizeSpeech,
  transcribeAudio,
} from '../services/bridge';
import { checkCore, sendApproval, streamRun } from '../services/core';
import {
  cancelPushToTalk,
  startPushToTalk,
  stopPushToTalk,
  type PushToTalkHold,
  type PushToTalkScreen,
} from '../voice/pushToTalk';
import { createSpeechQueue, type SpeechQueue } from '../voice/speechQueue';
import { splitForSpeech } from '../voice/splitForSpeech';
import { specialistsForTool } from '../world/catalog';
import { createMainView, type MainView } from './viewState';
import { createTeam, type Team } from '../world/customSpecialists';

export interface MainScreenApp {
  conversation: Conversation;
  view: MainView;
  team: Team;
  speech: SpeechQueue;
  /** The panels' shared pieces: status line, settings page state, first-run sheets. */
  panels: Panels;
  pushToTalk: { start(): void; stop(): void };
  /** Aborted when the main screen goes away. */
  lifetime: AbortSignal;
  dispose(): void;
}

export function createMainScreenApp(): MainScreenApp {
  const lifetime = new AbortController();
  const { signal } = lifetime;
  const storedSettings = loadSettings();
  const settings = () => conversation.snapshot().settings;

  const view = createMainView(
    { detailed: loadDetailed(), connectionSheetOpen: storedSettings.apiKey === '' },
    {
      persistDetailed(detailed) {
        saveDetailed(detailed);
        document.body.classList.toggle('simple', !detailed);
      },
      canOpen: (id) => team.snapshot().some((specialist) => specialist.id === id && !specialist.dim),
    },
  );
  const panels = createPanels(view);

  const speech = createSpeechQueue({
    voiceReplies: () => settings().voiceReplies,
    synthesize: (text) => synthesizeSpeech(settings(), text, signal),
    setAssistantState: (state) => conversation.setKestoState(state),
    setNotice: (notice) => conversation.setNotice(notice),
  });

  const conversation = createConversation(storedSettings, {
    checkCore,
    fetchAppConfig,
    fetchState,
    fetchAutomations,
    streamRun,
    sendApproval,
    splitForSpeech,
    specialistsForTool,
    speech,
    openOnboarding: () => panels.firstRun.openOnboarding(),
  });

  const team = createTeam({
    fetchCustom: async (abort) =>
      (await fetchSpecialists(settings(), abort)).map((entry) => ({ ...entry, id: entry.id ?? '', name: entry.name ?? '' })),
    deleteCustom: (id, abort) => deleteSpecialist(settings(), id, abort),
    confirm: confirmDialog,
    reportStatus: (text) => reportStatus(panels.statusLine, text),
  });

  const hold: { current: PushToTalkHold | undefined } = { current: undefined };
  const pushToTalkScreen: PushToTalkScreen = {
    hold,
    recording: () => conversation.snapshot().recording,
    connected: () => conversation.snapshot().connection.ok,
    micId: () => settings().micId,
    setRecording: conversation.setRecording,
    setAssistantState: conversation.setKestoState,
    setNotice: conversation.setNotice,
    stopSpeech: speech.stopSpeech,
    transcribe: (audio) => transcribeAudio(settings(), audio, signal),
    sendMessage: (text) => conversation.sendMessage(text),
  };

  return {
    conversation,
    view,
    team,
    speech,
    panels,
    pushToTalk: {
      start: () => void startPushToTalk(pushToTalkScreen),
      stop: () => void stopPushToTalk(pushToTalkScreen),
    },
    lifetime: signal,
    dispose() {
      lifetime.abort();
      speech.stopSpeech();
      cancelPushToTalk(pushToTalkScreen);
      conversation.dispose();
    },
  };
}
