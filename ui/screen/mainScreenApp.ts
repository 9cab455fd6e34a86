// Everything the main screen holds for its lifetime, wired to the real services: the conversation,
// the view state, the team, the speech queue, push-to-talk (also from the global talk key), the
// missions and the panels' shared pieces.
import { createConversation, type Conversation } from '../conversation/controller';
import { confirmDialog } from '../foundation/dialogs';
import { invokeHost, listenHost } from '../foundation/host';
import { settingsStorage } from '../foundation/keyring';
import { errorText } from '../foundation/errorText';
import { createLifetime } from '../foundation/lifetime';
import { loadDetailed, saveDetailed, type Settings } from '../foundation/settings';
import { onDemandPart, type OnDemandPart } from '../foundation/onDemand';
import type { MissionHandlers } from '../missions/runner';
import type { Knowledge } from '../panels/knowledge/knowledgeState';
import { createStackingCounter, type StackingCounter } from '../foundation/stacking';
import { createPanels, type Panels } from '../panels/panels';
import type { Sources } from '../panels/sources/sourcesState';
import { reportStatus } from '../panels/statusLine';
import {
  deleteSpecialist,
  fetchAppConfig,
  fetchAutomations,
  fetchSpecialists,
  fetchState,
  runAutomationAction,
  synthesizeSpeech,
  transcribeAudio,
} from '../services/bridge';
import { checkCore, sendApproval } from '../services/core';
import type { PushToTalkHold, PushToTalkScreen } from '../voice/pushToTalk';
import { createGlobalTalkKey, type GlobalTalkKey } from '../voice/globalTalkKey';
import { createSpeechQueue, type SpeechQueue } from '../voice/speechQueue';
import { splitForSpeech } from '../voice/splitForSpeech';
import { specialistsForTool } from '../world/catalog';
import type { SpecialistWindowsActions } from '../world/windows/SpecialistWindows';
import type { DesktopNotificationsDeps, Watched } from './desktopNotifications';
import type { Missions, PanelStatesContext } from './panelStates';
import { createSpecialistActions } from './specialistActions';
import { createMainView, type MainView } from './viewState';
import { createTeam, type Team } from '../world/customSpecialists';

export interface MainScreenApp {
  conversation: Conversation;
  view: MainView;
  team: Team;
  speech: SpeechQueue;
  /** The panels' shared pieces: status line, settings page state, first-run sheets. */
  panels: Panels;
  /** The panels' states and the missions come in their own files, like the views that show them. */
  knowledge: OnDemandPart<Knowledge>;
  sources: OnDemandPart<Sources>;
  /** The missions live as long as the interface; the handlers lead their approvals and tool
   * activity to the conversation. */
  missions: OnDemandPart<Missions>;
  /** One stacking order for every window that floats over the screen. */
  stacking: StackingCounter;
  specialistActions: SpecialistWindowsActions;
  /** The microphone's code, fetched after the first world frame or when first needed. */
  voice: OnDemandPart<VoiceCapture>;
  pushToTalk: { start(pressedAt?: number): void; stop(): void };
  /** Push-to-talk from any program, following the settings record. */
  talkKey: GlobalTalkKey;
  /** Aborted when the main screen goes away. */
  lifetime: AbortSignal;
  start(): void;
  /** Fetches the parts the first screen did not need. */
  prefetch(): void;
  dispose(): void;
}

export type VoiceCapture = typeof import('./voiceCapture');

const NOTIFICATIONS_WITHOUT_FRAME_MS = 3000;


/**
 * `storedSettings` is the record as loaded at start, key included; a key the keyring hands over
 * later joins the record unless a key was typed meanwhile. The connection sheet stays shut while
 * the keyring still holds a key back.
 */
export function createMainScreenApp(storedSettings: Settings): MainScreenApp {
  const lifetime = createLifetime();
  const { signal } = lifetime;
  const settings = () => conversation.snapshot().settings;

  const view = createMainView(
    {
      detailed: loadDetailed(),
      connectionSheetOpen: storedSettings.apiKey === '' && settingsStorage.keyState().place !== 'waiting',
    },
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

  // A message sent before the run's code has arrived waits for it; sends keep their order.
  const runs = onDemandPart(() => import('../services/coreRun'));
  const conversation = createConversation(storedSettings, {
    checkCore,
    fetchAppConfig,
    fetchState,
    fetchAutomations,
    streamRun: (...run) => runs.get().then(({ streamRun }) => streamRun(...run)),
    sendApproval,
    splitForSpeech,
    specialistsForTool,
    speech,
    openOnboarding: () => panels.firstRun.openOnboarding(),
  });

  const team = createTeam({
    fetchCustom: (abort) => fetchSpecialists(settings(), abort),
    deleteCustom: (id, abort) => deleteSpecialist(settings(), id, abort),
    confirm: confirmDialog,
    reportStatus: (text) => reportStatus(panels.statusLine, text),
  });

  // The panels' states and the missions come in their own file, with the first that is asked for.
  const panelStates = () => import('./panelStates');
  const panelContext: PanelStatesContext = {
    settings,
    refreshState: () => conversation.refreshState(true),
    statusLine: panels.statusLine,
    lifetime,
  };
  const knowledge = onDemandPart(async () => (await panelStates()).knowledgeFor(panelContext));
  const sources = onDemandPart(async () => (await panelStates()).sourcesFor(panelContext));
  // What follows the missions waits for their code without asking for it before the screen does.
  let missionsArrived: (missions: Missions) => void = () => {};
  const missionsArrival = new Promise<Missions>((resolve) => (missionsArrived = resolve));
  const missions = onDemandPart(async () => {
    const [{ missionsFor }, { streamRun, stopRun }] = await Promise.all([panelStates(), runs.get()]);
    const arrived = missionsFor(panelContext, { streamRun, stopRun }, missionHandlers);
    missionsArrived(arrived);
    return arrived;
  });
  const missionHandlers: MissionHandlers = {
    onApproval: conversation.receiveApproval,
    onTool(tool, phase) {
      if (phase === 'started') conversation.markActive(specialistsForTool(tool));
    },
    onRunEnded: conversation.releaseApproval,
  };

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

  const voice = onDemandPart(() => import('./voiceCapture'));
  // Once the code is here a press starts at once; before, press and release follow it in order.
  const withVoice = (run: (code: VoiceCapture) => void) => {
    const code = voice.current();
    if (code) return run(code);
    voice.get().then(run, (error: unknown) => conversation.setNotice(`Microphone: ${errorText(error)}`));
  };
  const pushToTalk = {
    /** `pressedAt`: when the press happened, in milliseconds since 1970, where known. */
    start: (pressedAt?: number) => withVoice((code) => void code.startPushToTalk(pushToTalkScreen, { at: pressedAt })),
    stop: () => withVoice((code) => void code.stopPushToTalk(pushToTalkScreen)),
  };

  // The host's presses of the global key run the same hold as the voice bar's button.
  const talkKey = createGlobalTalkKey({
    setTalkKey: (combination) => invokeHost('set_talk_key', { combination }),
    listen: (event, handler) => listenHost(event, ({ payload }) => handler(payload)),
    onDown: pushToTalk.start,
    onUp: pushToTalk.stop,
  });
  const watched = (): Watched => {
    const chat = conversation.snapshot();
    return {
      approvals: chat.approvals,
      missions: missions.current()?.store.snapshot().missions ?? [],
      bridgeReachable: chat.bridgeReachable,
      assistantName: chat.settings.assistantName,
    };
  };
  const notificationDeps: DesktopNotificationsDeps = {
    notify: (notification) => invokeHost('notify', { ...notification }),
    withdraw: (id) => invokeHost('withdraw_notification', { id }),
    listen: (event, handler) => listenHost(event, (message) => handler(message.payload)),
    watched,
    subscribe(listener) {
      const stops = [conversation.subscribe(listener)];
      void missionsArrival.then(({ store }) => {
        if (!signal.aborted) stops.push(store.subscribe(listener));
      });
      return () => stops.forEach((stop) => stop());
    },
    enabled: () => settings().desktopNotifications,
    focused: () => document.hasFocus(),
    answerApproval: (id, choice) => void conversation.answerApproval(id, choice),
    openChat: view.openChat,
    openMission: view.openMission,
  };
  // The notifier's code comes after the first frame (or a moment after the start where the world
  // does not draw: a hidden window, no GPU) and then tells what changed since the start.
  const watchedAtStart = watched();
  let desktopNotifications: { dispose(): void } | undefined;
  let notificationsAsked = false;
  const startNotifications = () => {
    if (notificationsAsked) return;
    notificationsAsked = true;
    import('./desktopNotifications').then(
      ({ createDesktopNotifications }) => {
        if (signal.aborted) return;
        const started = createDesktopNotifications(notificationDeps, watchedAtStart);
        started.start();
        desktopNotifications = started;
      },
      (error: unknown) => conversation.setNotice(`Desktop notifications: ${errorText(error)}`),
    );
  };
  let stopFollowingTalkKey = () => {};
  let stopTakingLateKey = () => {};

  return {
    conversation,
    view,
    team,
    speech,
    panels,
    knowledge,
    sources,
    missions,
    stacking: createStackingCounter(),
    specialistActions: createSpecialistActions({
      conversation,
      view,
      automationAction: (id, action) => runAutomationAction(settings(), id, action, signal),
    }),
    voice,
    pushToTalk,
    talkKey,
    lifetime: signal,
    prefetch() {
      for (const part of [runs, voice, knowledge, sources, missions, panels.settingsPanel]) part.prefetch();
      startNotifications();
    },
    start() {
      conversation.start();
      lifetime.timeout(startNotifications, NOTIFICATIONS_WITHOUT_FRAME_MS);
      talkKey.start();
      talkKey.apply(settings().talkKey);
      stopFollowingTalkKey = conversation.subscribe(() => talkKey.apply(settings().talkKey));
      stopTakingLateKey = settingsStorage.onLateKey((apiKey) => {
        if (settings().apiKey === '') conversation.replaceSettings({ ...settings(), apiKey });
      });
    },
    dispose() {
      stopTakingLateKey();
      stopFollowingTalkKey();
      talkKey.dispose();
      desktopNotifications?.dispose();
      lifetime.end();
      speech.stopSpeech();
      voice.current()?.cancelPushToTalk(pushToTalkScreen);
      conversation.dispose();
    },
  };
}
