import { errorText } from '../foundation/errorText';
import { NOT_CONNECTED } from '../services/core';
import { approvalAnswerFor } from './answerWords';
import { withAnswering, withApproval, withoutApprovals, type WaitingApprovals } from './approvals';
import { failureText } from './failureText';
import { showNotice } from '../foundation/notices/noticeService';
import { createStore } from '../foundation/store';
import type {
  AppConfig,
  ApprovalChoice,
  Automation,
  BridgeState,
  ChatMessage,
  ConnectionStatus,
  KestoState,
  PendingApproval,
  RunHandlers,
  Settings,
} from './types';

export interface ConversationState {
  settings: Settings;
  connection: ConnectionStatus;
  kestoState: KestoState;
  history: readonly ChatMessage[];
  liveReply: string;
  activity: string;
  /** Every approval that waits for the user, oldest first. */
  approvals: WaitingApprovals;
  notice: string;
  appConfig: AppConfig | null;
  bridgeState: BridgeState | null;
  /** Whether the Bridge answered the latest state read; null before the first answer or failure. */
  bridgeReachable: boolean | null;
  automations: readonly Automation[];
  activeSpecialists: ReadonlySet<string>;
  chatInput: string;
  recording: boolean;
}

/** The speech queue as the conversation drives it. */
export interface SpeechOutput {
  speak(text: string): void;
  stopSpeech(): void;
  isPlaying(): boolean;
  spokeThisTurn(): boolean;
  clearSpokeThisTurn(): void;
}

export interface ConversationServices {
  checkCore(settings: Settings, signal: AbortSignal): Promise<ConnectionStatus>;
  fetchAppConfig(settings: Settings, signal: AbortSignal): Promise<AppConfig>;
  fetchState(settings: Settings, fresh: boolean, signal: AbortSignal): Promise<BridgeState>;
  fetchAutomations(settings: Settings, signal: AbortSignal): Promise<readonly Automation[]>;
  streamRun(settings: Settings, history: ChatMessage[], handlers: RunHandlers): Promise<string>;
  sendApproval(settings: Settings, runId: string, choice: ApprovalChoice, signal: AbortSignal): Promise<void>;
  splitForSpeech(text: string, final: boolean, eager: boolean): { pieces: string[]; rest: string };
  specialistsForTool(tool: string): readonly string[];
  speech: SpeechOutput;
  /** Opens onboarding at its first step. */
  openOnboarding(): void;
}

const POLL_INTERVAL_MS = 300_000;
const ACTIVE_MARK_MS = 4000;
const NO_REPLY = '(no reply)';

function initialConversationState(settings: Settings): ConversationState {
  return {
    settings,
    connection: NOT_CONNECTED,
    kestoState: 'offline',
    history: [],
    liveReply: '',
    activity: '',
    approvals: [],
    notice: '',
    appConfig: null,
    bridgeState: null,
    bridgeReachable: null,
    automations: [],
    activeSpecialists: new Set(),
    chatInput: '',
    recording: false,
  };
}

function addressesDiffer(a: Settings, b: Settings): boolean {
  return a.apiKey !== b.apiKey || a.baseUrl !== b.baseUrl || a.bridgeUrl !== b.bridgeUrl;
}

export type Conversation = ReturnType<typeof createConversation>;

/**
 * The main screen's conversation: the link to the Core and the Bridge, sending and streaming,
 * approvals and working specialists. `start` begins the check and the poll; `dispose` ends them.
 */
export function createConversation(initialSettings: Settings, services: ConversationServices) {
  const store = createStore(initialConversationState(initialSettings));
  const set = (patch: Partial<ConversationState>) => store.update((s) => ({ ...s, ...patch }));
  const get = store.snapshot;
  const report = (notice: string) => {
    set({ notice });
    showNotice(notice);
  };

  const lifetime = new AbortController();
  let check: AbortController | null = null;
  let poll: { fresh: boolean; settings: Settings; abort: AbortController; done: Promise<void> } | null = null;
  let run: AbortController | null = null;
  let pollTimer: ReturnType<typeof setInterval> | undefined;
  const markTimers = new Map<string, ReturnType<typeof setTimeout>>();
  // Runs of mission steps whose approvals wait: a chat turn that completes leaves them alone.
  const missionRuns = new Set<string>();
  let approvalsAsked = 0;

  async function checkConnection(): Promise<void> {
    check?.abort();
    const current = new AbortController();
    check = current;
    const settings = get().settings;
    const isCurrent = () => check === current && !lifetime.signal.aborted;
    const done = () => {
      if (check === current) check = null;
    };
    let connection: ConnectionStatus;
    try {
      connection = await services.checkCore(settings, current.signal);
    } catch (error) {
      connection = { ok: false, detail: errorText(error) };
    }
    if (!isCurrent()) return;
    // A check that finds the connection still there leaves what the assistant is doing alone.
    const kestoState = !connection.ok ? 'offline' : get().connection.ok ? get().kestoState : 'idle';
    set({ connection, kestoState });
    if (!connection.ok) return done();
    let appConfig: AppConfig;
    try {
      appConfig = await services.fetchAppConfig(settings, current.signal);
    } catch {
      return done();
    }
    if (!isCurrent()) return;
    done();
    set({ appConfig });
    const held = get().settings;
    const named = {
      ...held,
      userName: appConfig.userName || held.userName,
      assistantName: appConfig.assistantName || held.assistantName,
    };
    if (named.userName !== held.userName || named.assistantName !== held.assistantName) replaceSettings(named);
    if (appConfig.onboarded !== true) services.openOnboarding();
  }

  /**
   * One poll is in flight at a time. A newer poll aborts the one before it, whose answer is then
   * stale, except that a plain poll does not abort a fresh gathering of the same Bridge: it waits
   * for that answer instead, so the state a panel asked for after its change is never lost to a
   * focus or timer poll that started a moment later.
   */
  function refreshState(fresh = false): Promise<void> {
    const settings = get().settings;
    if (!settings.apiKey || lifetime.signal.aborted) return Promise.resolve();
    if (!fresh && poll?.fresh && !addressesDiffer(poll.settings, settings)) return poll.done;
    poll?.abort.abort();
    const abort = new AbortController();
    const done = readState(settings, fresh, abort.signal).finally(() => {
      if (poll?.abort === abort) poll = null;
    });
    poll = { fresh, settings, abort, done };
    return done;
  }

  async function readState(settings: Settings, fresh: boolean, signal: AbortSignal): Promise<void> {
    const [state, automations] = await Promise.allSettled([
      services.fetchState(settings, fresh, signal),
      services.fetchAutomations(settings, signal),
    ]);
    if (signal.aborted) return;
    if (state.status === 'rejected') {
      set({ bridgeReachable: false });
      report(errorText(state.reason));
      return;
    }
    set({
      bridgeState: state.value,
      bridgeReachable: true,
      // A list that failed to come keeps the one shown, so the switches never vanish on a hiccup.
      automations: automations.status === 'fulfilled' ? automations.value : get().automations,
      notice: '',
    });
    // The Bridge answers again: a connection or profile that failed earlier is asked for anew,
    // so a service that was away needs no restart of the window.
    if (!check && (!get().connection.ok || get().appConfig === null)) void checkConnection();
  }

  function restartPolling(): void {
    clearInterval(pollTimer);
    pollTimer = setInterval(() => void refreshState(false), POLL_INTERVAL_MS);
  }

  function replaceSettings(settings: Settings): void {
    const before = get().settings;
    set({ settings });
    if (addressesDiffer(before, settings)) void checkConnection();
    void refreshState(false);
    restartPolling();
  }

  function markActive(ids: readonly string[]): void {
    if (ids.length === 0) return;
    for (const id of ids) {
      clearTimeout(markTimers.get(id));
      markTimers.set(
        id,
        setTimeout(() => {
          markTimers.delete(id);
          store.update((s) => {
            const next = new Set(s.activeSpecialists);
            next.delete(id);
            return { ...s, activeSpecialists: next };
          });
        }, ACTIVE_MARK_MS),
      );
    }
    store.update((s) => ({ ...s, activeSpecialists: new Set([...s.activeSpecialists, ...ids]) }));
  }

  function addApproval(approval: PendingApproval): void {
    const id = `approval-${++approvalsAsked}`;
    store.update((s) => ({ ...s, approvals: withApproval(s.approvals, approval, id), activity: '' }));
  }

  const dropApprovals = (gone: Parameters<typeof withoutApprovals>[1]) =>
    store.update((s) => {
      const approvals = withoutApprovals(s.approvals, gone);
      return approvals === s.approvals ? s : { ...s, approvals };
    });

  /** Answers one waiting approval under its run's id; the others keep waiting. A failed answer
   * gives it back to the user with the reason in the notice. */
  async function answerApproval(id: string, choice: ApprovalChoice): Promise<void> {
    const approval = get().approvals.find((held) => held.id === id);
    if (!approval || approval.answering) return;
    store.update((s) => ({ ...s, approvals: withAnswering(s.approvals, id, true) }));
    try {
      await services.sendApproval(get().settings, approval.runId, choice, lifetime.signal);
      dropApprovals((held) => held.id === id);
    } catch (error) {
      store.update((s) => ({ ...s, approvals: withAnswering(s.approvals, id, false) }));
      report(errorText(error));
    }
  }

  async function sendMessage(text?: string): Promise<void> {
    const state = get();
    const input = (text ?? state.chatInput).trim();
    if (!input || !state.connection.ok || lifetime.signal.aborted) return;
    const oldest = state.approvals[0];
    if (oldest) {
      const answer = approvalAnswerFor(input);
      if (answer) {
        set({ chatInput: '' });
        await answerApproval(oldest.id, answer);
        return;
      }
    }
    const { speech } = services;
    speech.stopSpeech();
    const history = [...state.history, { role: 'user' as const, content: input }];
    set({ history, chatInput: '', liveReply: '', kestoState: 'thinking' });
    speech.clearSpokeThisTurn();
    // A new turn leaves the earlier ones: their approvals can no longer be followed, and must not
    // stand before this turn's, which a typed answer is for.
    dropApprovals((approval) => !missionRuns.has(approval.runId));
    run?.abort();
    const current = new AbortController();
    run = current;
    const overtaken = () => current.signal.aborted;
    let speechBuffer = '';
    const speakPieces = (final: boolean) => {
      const { pieces, rest } = services.splitForSpeech(speechBuffer, final, !final && !speech.spokeThisTurn());
      speechBuffer = rest;
      for (const piece of pieces) speech.speak(piece);
    };
    const handlers: RunHandlers = {
      signal: current.signal,
      onToken(piece) {
        if (overtaken()) return;
        store.update((s) => ({ ...s, liveReply: s.liveReply + piece }));
        speechBuffer += piece;
        speakPieces(false);
      },
      onApproval(approval) {
        if (overtaken()) return;
        addApproval(approval);
        speech.speak(approval.description);
      },
      onTool(tool, phase) {
        if (overtaken()) return;
        set({ activity: phase === 'started' ? `${tool}…` : '' });
        if (phase === 'started') markActive(services.specialistsForTool(tool));
      },
    };
    try {
      const reply = await services.streamRun(get().settings, history, handlers);
      if (overtaken()) return;
      // The turn's own approvals can no longer be answered.
      dropApprovals((approval) => !missionRuns.has(approval.runId));
      set({ activity: '' });
      speakPieces(true);
      store.update((s) => ({
        ...s,
        history: [...s.history, { role: 'assistant', content: reply || NO_REPLY }],
        liveReply: '',
        kestoState: speech.isPlaying() ? s.kestoState : 'idle',
      }));
      void refreshState(false);
    } catch (error) {
      if (overtaken()) return;
      store.update((s) => ({
        ...s,
        history: [...s.history, { role: 'assistant', content: failureText(errorText(error)) }],
        liveReply: '',
        kestoState: 'idle',
      }));
    } finally {
      if (run === current) run = null;
    }
  }

  return {
    snapshot: store.snapshot,
    subscribe: store.subscribe,
    start(): void {
      void checkConnection();
      void refreshState(false);
      restartPolling();
    },
    dispose(): void {
      lifetime.abort();
      check?.abort();
      poll?.abort.abort();
      run?.abort();
      clearInterval(pollTimer);
      for (const timer of markTimers.values()) clearTimeout(timer);
      markTimers.clear();
    },
    sendMessage,
    answerApproval,
    refreshState,
    markActive,
    /** Replaces the settings record in memory; new addresses or key start a connection check. */
    replaceSettings,
    setChatInput: (chatInput: string) => set({ chatInput }),
    setKestoState: (kestoState: KestoState) => set({ kestoState }),
    /** Shown on the notice line and kept for the connection sheet's status. */
    setNotice: report,
    setRecording: (recording: boolean) => set({ recording }),
    setAppConfig: (appConfig: AppConfig | null) => set({ appConfig }),
    /** For the mission runs: an approval they ask for waits, unspoken, until it is answered or
     * `releaseApproval` says its run has ended. */
    receiveApproval(approval: PendingApproval): void {
      missionRuns.add(approval.runId);
      addApproval(approval);
    },
    /** A mission run has ended: the approval it asked for can no longer be answered. */
    releaseApproval(runId: string): void {
      missionRuns.delete(runId);
      dropApprovals((approval) => approval.runId === runId);
    },
  };
}
