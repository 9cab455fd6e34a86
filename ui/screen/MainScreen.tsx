// The main screen: the world at the bottom and the chrome floating over it. Its state lives in
// `createMainScreenApp`; this view renders the snapshots and turns input into operations.
//
// Panels plug in by open panel id (`view.snapshot().openPanel`): "team" is the team overlay here,
// "operator" the mission control panel of ui/missions, the others the panels of ui/panels.
// The connection sheet and onboarding follow `connectionSheetOpen` and `onboardingStep`.
// Every layer (the world, the chrome, the chat layer, each panel and sheet) sits in its own error
// boundary: a view that throws gives way to a quiet line in its place, the rest keeps working.
import { useEffect, useRef, useState } from 'preact/hooks';
import { useSyncExternalStore } from '../foundation/viewHooks';
import { awaitingCount, commandBarLine, subtitleText } from '../conversation/derived';
import { oldestWaiting } from '../conversation/approvals';
import type { ApprovalChoice } from '../conversation/types';
import { confirmDialog, DialogHost, dialogService } from '../foundation/dialogs';
import { ErrorBoundary } from '../foundation/ErrorBoundary';
import { WithPart } from '../foundation/onDemand';
import { NoticeLine, notices } from '../foundation/notices';
import { formatTime } from '../foundation/time';
import type { Settings } from '../foundation/settings';
import { openingChannel } from '../panels/inbox/channels';
import { CommandBar } from '../world/chrome/CommandBar';
import { KpiStrip } from '../world/chrome/KpiStrip';
import { kpiCells, type KpiCell } from '../world/chrome/kpis';
import { ApprovalBanner, ApprovalLine, Hint, Subtitle, TalkHint } from '../world/chrome/Overlays';
import { Rail } from '../world/chrome/Rail';
import { StatusPills } from '../world/chrome/StatusPills';
import { currentPlatform } from '../foundation/platform';
import { handleKey, isTypingTarget, keyHint, strayCharacter, type KeyScreen } from './keys';
import { isWorldBare } from './viewState';
import { VoiceBar } from '../world/chrome/VoiceBar';
import { createChatHandOver } from './chatHandOver';
import { createMainScreenApp, type MainScreenApp } from './mainScreenApp';
import { useWake } from './useWake';
import {
  AddSourceForm,
  ChatLayer,
  FirstRunLayer,
  InboxPanel,
  KnowledgePanel,
  MissionPanel,
  SettingsPanel,
  SourcesPanel,
  SpecialistWindows,
  TeamOverlay,
  WorkPanel,
  prefetchOnDemandViews,
} from './onDemandViews';
import { VEIL_BACKGROUND } from '../world/veil';
import { World } from '../world/World';
import '../world/chrome/chrome.css';

function useMainScreenApp(settings: Settings): MainScreenApp {
  const [app] = useState(() => createMainScreenApp(settings));
  useEffect(() => {
    app.start();
    return () => app.dispose();
  }, [app]);
  return app;
}

/** Moves the focus into the chat input in the render that shows it, so no key typed meanwhile is lost. */
function useChatFocus() {
  const [request, setRequest] = useState(0);
  return { request, focus: () => setRequest((n) => n + 1) };
}

/** True from the first render where `on` is true. */
function useLatch(on: boolean): boolean {
  const latched = useRef(false);
  latched.current ||= on;
  return latched.current;
}

/** `settings` is the record as loaded at start; the conversation holds it from then on. */
export function MainScreen({ settings: loaded }: { settings: Settings }) {
  const app = useMainScreenApp(loaded);
  const { conversation, view, team: teamStore, speech } = app;
  const chat = useSyncExternalStore(conversation.subscribe, conversation.snapshot);
  const screen = useSyncExternalStore(view.subscribe, view.snapshot);
  const team = useSyncExternalStore(teamStore.subscribe, teamStore.snapshot);
  const chatFocus = useChatFocus();
  const [platform] = useState(currentPlatform);
  const wakeStatus = useWake(app, chat.settings, chat.connection.ok);

  const { settings, connection } = chat;
  const connected = connection.ok;
  const bare = isWorldBare(screen);
  const awaiting = awaitingCount(chat);
  const subtitle = chat.kestoState === 'speaking' && bare ? subtitleText(chat) : '';

  const openChat = () => {
    view.openChat();
    chatFocus.focus();
  };
  const chatHandOver = createChatHandOver({
    conversation,
    view,
    focusChat: chatFocus.focus,
  });
  const openInbox = () => view.openInbox(openingChannel(chat.bridgeState));

  useEffect(() => app.knowledge.current()?.keyChanged(), [app.knowledge, settings.apiKey]);

  useEffect(() => {
    if (settings.apiKey) void teamStore.load(app.lifetime);
  }, [settings.apiKey, screen.openPanel, teamStore, app.lifetime]);

  useEffect(() => {
    const onFocus = () => void conversation.refreshState(false);
    window.addEventListener('focus', onFocus);
    return () => window.removeEventListener('focus', onFocus);
  }, [conversation]);

  useEffect(() => {
    const keyScreen: KeyScreen = {
      talkMode: () => view.snapshot().talkMode,
      openChat,
      toggleTalkMode: view.toggleTalkMode,
      closeTopmost() {
        view.escape();
        notices.dismiss();
        speech.stopSpeech();
      },
      startTalking: app.pushToTalk.start,
      stopTalking: app.pushToTalk.stop,
      globalTalkKey() {
        const talkKey = app.talkKey.snapshot();
        return talkKey.kind === 'on' ? talkKey.combination : null;
      },
    };
    const onKey = (phase: 'down' | 'up') => (event: KeyboardEvent) =>
      void handleKey(phase, event, keyScreen, {
        typingText: isTypingTarget(event.target),
        dialogOpen: dialogService.current() !== null,
      });
    const keyDown = onKey('down');
    // Typed while the chat layer is open but before its input has the focus (right after the
    // open-chat key): the characters go into the input, which then takes the focus.
    const down = (event: KeyboardEvent) => {
      const stray = view.snapshot().chatOpen && dialogService.current() === null ? strayCharacter(event, isTypingTarget(event.target)) : null;
      if (stray === null) return keyDown(event);
      event.preventDefault();
      conversation.setChatInput(conversation.snapshot().chatInput + stray);
      chatFocus.focus();
    };
    const up = onKey('up');
    window.addEventListener('keydown', down);
    window.addEventListener('keyup', up);
    return () => {
      window.removeEventListener('keydown', down);
      window.removeEventListener('keyup', up);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- registered once; what it calls lives as long as the screen
  }, []);

  const answerApproval = (id: string, choice: ApprovalChoice) => void conversation.answerApproval(id, choice);
  const oldestApproval = oldestWaiting(chat.approvals);

  const onKpi = (cell: KpiCell) => {
    if (cell.target === 'inbox') openInbox();
    else view.focus(cell.target.focus);
  };

  // Once shown it stays, so that onboarding's last step outlives the sheet it closes.
  const firstRunShown = useLatch(screen.connectionSheetOpen || screen.onboardingStep !== 0);

  const openSpecialist = team.find((specialist) => specialist.id === screen.openSpecialist);

  return (
    <div class="main-screen">
      {/* The window moves by the world and the empty chrome (rail, voice bar, pill row); a press on
          panels, sheets, dialogs, windows or text stays with the page. */}
      <ErrorBoundary label="World" layer={0} retryOn={chat}>
        <div class="world-layer" data-kesto-drag-region>
          <World
            kestoState={chat.kestoState}
            assistantName={settings.assistantName}
            team={team}
            active={chat.activeSpecialists}
            openSpecialist={screen.openSpecialist ?? undefined}
            detailed={screen.detailed}
            onFocus={(id) => view.focus(id ?? null)}
            onFirstFrame={() => {
              prefetchOnDemandViews();
              app.prefetch();
            }}
          />
        </div>
      </ErrorBoundary>
      <div class="veil" style={{ background: VEIL_BACKGROUND }} />
      {/* The keyboard goes through the chrome first (command bar, pills, rail), then what lies
          over the world, the open layer, and the voice bar last. */}
      <ErrorBoundary label="Controls" layer={200} retryOn={chat}>
        {/* The command bar stands in the middle while the pills leave it room; else it moves left. */}
        <div class="top-row">
          <span class="top-row-side" />
          <div class="top-row-middle">
            <CommandBar
              connected={connected}
              line={commandBarLine(chat, settings.assistantName)}
              keyHint={keyHint('openChat', platform)}
              onOpen={openChat}
            />
            {oldestApproval && !bare && !screen.chatOpen && (
              <ApprovalLine approval={oldestApproval.approval} more={oldestApproval.more} onAnswer={answerApproval} />
            )}
          </div>
          <StatusPills
            company={chat.appConfig?.company ?? ''}
            showWake={settings.wakeWord && connected}
            assistantName={settings.assistantName}
            wakeStatus={wakeStatus}
            detailed={screen.detailed}
            connected={connected}
            onToggleView={view.toggleDetailed}
          />
        </div>
        <Rail
          openPanel={screen.openPanel}
          worldBare={bare}
          awaiting={awaiting}
          onWorld={view.closeAll}
          onPanel={(id) => (id === 'inbox' && screen.openPanel !== 'inbox' ? openInbox() : view.toggleRailPanel(id))}
          onSettings={view.toggleSettings}
        />
      </ErrorBoundary>
      <ErrorBoundary label="Overlay" layer={30} retryOn={chat}>
        {subtitle && <Subtitle text={subtitle} />}
        {screen.detailed && bare && !subtitle && <Hint />}
        {screen.talkMode && <TalkHint recording={chat.recording} />}
        {screen.detailed && (
          <KpiStrip cells={kpiCells(chat.bridgeState, awaiting)} covered={screen.openPanel !== null} onCell={onKpi} />
        )}
        {oldestApproval && bare && (
          <ApprovalBanner approval={oldestApproval.approval} more={oldestApproval.more} onAnswer={answerApproval} />
        )}
      </ErrorBoundary>
      {screen.openPanel === 'team' && (
        <ErrorBoundary label="Team" layer={34} retryOn={chat}>
          <TeamOverlay
            team={team}
            automations={chat.automations}
            activeSpecialists={chat.activeSpecialists}
            assistantName={settings.assistantName}
            zoom={screen.teamZoom}
            formatTime={formatTime}
            onClose={() => view.setOpenPanel(null)}
            onCloseAll={view.closeAll}
            onOpenSpecialist={(id) => view.focus(id)}
            onRemove={(specialist) => void teamStore.remove(specialist.id, specialist.name, app.lifetime)}
            onCreate={() => chatHandOver.prepare('Create a new specialist that ')}
            onZoom={view.zoomTeam}
          />
        </ErrorBoundary>
      )}
      {screen.openPanel === 'work' && (
        <ErrorBoundary label="Work" layer={34} retryOn={chat}>
          <WorkPanel
            conversation={conversation}
            statusLine={app.panels.statusLine}
            lifetime={app.lifetime}
            onClose={() => view.setOpenPanel(null)}
            chat={chatHandOver}
          />
        </ErrorBoundary>
      )}
      {screen.openPanel === 'sources' && (
        <ErrorBoundary label="Sources" layer={35} retryOn={chat}>
          <WithPart part={app.sources}>
            {(sources) => (
              <SourcesPanel
                sources={sources}
                connected={chat.bridgeState?.sources ?? []}
                apiKey={settings.apiKey}
                assistantName={settings.assistantName}
                statusLine={app.panels.statusLine}
                openAddSource={() => view.setAddSourceOpen(true)}
                openTelegram={() => view.openInbox('telegram')}
                onClose={() => view.setOpenPanel(null)}
              />
            )}
          </WithPart>
        </ErrorBoundary>
      )}
      {screen.openPanel === 'knowledge' && (
        <ErrorBoundary label="Knowledge" layer={35} retryOn={chat}>
          <WithPart part={app.knowledge}>
            {(knowledge) => (
              <KnowledgePanel
                knowledge={knowledge}
                apiKey={settings.apiKey}
                assistantName={settings.assistantName}
                statusLine={app.panels.statusLine}
                chat={chatHandOver}
                onClose={() => view.setOpenPanel(null)}
              />
            )}
          </WithPart>
        </ErrorBoundary>
      )}
      {screen.openPanel === 'inbox' && (
        <ErrorBoundary label="Inbox" layer={35} retryOn={chat}>
          <InboxPanel
            bridgeState={chat.bridgeState}
            approvals={chat.approvals}
            awaiting={awaiting}
            assistantName={settings.assistantName}
            channel={screen.inboxChannel}
            onChannel={view.setInboxChannel}
            chat={chatHandOver}
            answerApproval={answerApproval}
            openSources={() => view.setOpenPanel('sources')}
            onClose={() => view.setOpenPanel(null)}
          />
        </ErrorBoundary>
      )}
      {screen.openPanel === 'operator' && (
        <ErrorBoundary label="Operator" layer={35} retryOn={chat}>
          <WithPart part={app.missions}>
            {(missions) => (
              <MissionPanel
                store={missions.store}
                runner={missions.runner}
                handlers={missions.handlers}
                settings={settings}
                coreReachable={connected}
                approvals={chat.approvals}
                answerApproval={answerApproval}
                confirm={confirmDialog}
                shown={screen.missionShown}
                onClose={() => view.setOpenPanel(null)}
              />
            )}
          </WithPart>
        </ErrorBoundary>
      )}
      {screen.openPanel === 'settings' && (
        <ErrorBoundary label="Settings" layer={35} retryOn={chat}>
          <SettingsPanel
            conversation={conversation}
            panels={app.panels}
            openChatKey={keyHint('openChat', platform)}
            talkKey={app.talkKey}
            lifetime={app.lifetime}
            onClose={() => view.setOpenPanel(null)}
          />
        </ErrorBoundary>
      )}
      {screen.chatOpen && (
        <ErrorBoundary label="Chat" layer={45} retryOn={chat}>
          <ChatLayer
            history={chat.history}
            liveReply={chat.liveReply}
            assistantName={settings.assistantName}
            connected={connected}
            chatInput={chat.chatInput}
            approvals={chat.approvals}
            onAnswer={answerApproval}
            focusRequest={chatFocus.request}
            onInput={conversation.setChatInput}
            onSend={() => void conversation.sendMessage()}
            onClose={view.closeChat}
          />
        </ErrorBoundary>
      )}
      {openSpecialist && (
        <ErrorBoundary label="Windows" layer={42} retryOn={chat}>
          <SpecialistWindows
            specialist={openSpecialist}
            data={{
              team,
              state: chat.bridgeState,
              automations: chat.automations,
              approvals: chat.approvals,
              activeSpecialists: chat.activeSpecialists,
              appConfig: chat.appConfig,
              awaiting,
              history: chat.history,
              liveReply: chat.liveReply,
              assistantName: settings.assistantName,
              connected,
              draft: screen.specialistDraft,
            }}
            actions={app.specialistActions}
            stacking={app.stacking}
            formatTime={formatTime}
          />
        </ErrorBoundary>
      )}
      {firstRunShown && (
        <ErrorBoundary label="Welcome" layer={50} retryOn={chat}>
          <FirstRunLayer
            conversation={conversation}
            sheets={screen}
            panels={app.panels}
            openSources={() => {
              view.setOpenPanel('sources');
              view.setAddSourceOpen(true);
            }}
          />
        </ErrorBoundary>
      )}
      {screen.addSourceOpen && (
        <ErrorBoundary label="Add source" layer={50} retryOn={chat}>
          <WithPart part={app.sources}>
            {(sources) => <AddSourceForm sources={sources} onClose={() => view.setAddSourceOpen(false)} />}
          </WithPart>
        </ErrorBoundary>
      )}
      <ErrorBoundary label="Voice bar" layer={210} retryOn={chat}>
        <VoiceBar
          assistantName={settings.assistantName}
          kestoState={chat.kestoState}
          connected={connected}
          recording={chat.recording}
          keyHint={keyHint('toggleTalkMode', platform)}
          onHoldStart={app.pushToTalk.start}
          onHoldEnd={app.pushToTalk.stop}
        />
        <NoticeLine />
      </ErrorBoundary>
      <ErrorBoundary label="Dialog" layer={400}>
        <DialogHost />
      </ErrorBoundary>
    </div>
  );
}
