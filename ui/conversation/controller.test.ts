import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { approvalAnswerFor } from './answerWords';
import { createConversation, type Conversation, type ConversationServices } from './controller';
import { failureText } from './failureText';
import { readAppConfig, readBridgeState } from '../services/records';
import type { BridgeState, ChatMessage, PendingApproval, RunHandlers, Settings } from './types';

const settings: Settings = {
  baseUrl: 'http://127.0.0.1:8642',
  bridgeUrl: '',
  apiKey: 'k',
  userName: 'Dorin',
  assistantName: 'Kesto',
  voiceReplies: true,
  wakeWord: false,
  micId: '',
  talkKey: { on: false, combination: 'Ctrl+Alt+Space' },
  desktopNotifications: true,
};

interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(error: unknown): void;
}

function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

interface FakeRun {
  history: ChatMessage[];
  handlers: RunHandlers;
  reply: Deferred<string>;
}

/** Services whose runs and checks the test finishes by hand; speech just records what was said. */
function fakeServices(overrides: Partial<ConversationServices> = {}) {
  const runs: FakeRun[] = [];
  const spoken: string[] = [];
  let spokeThisTurn = false;
  const services: ConversationServices = {
    checkCore: async () => ({ ok: true, detail: 'verbonden' }),
    fetchAppConfig: async () => readAppConfig({ onboarded: true }),
    fetchState: async () => readBridgeState({}),
    fetchAutomations: async () => [],
    streamRun: (_settings, history, handlers) => {
      const reply = deferred<string>();
      handlers.signal.addEventListener('abort', () => reply.reject(new DOMException('aborted', 'AbortError')));
      runs.push({ history, handlers, reply });
      return reply.promise;
    },
    sendApproval: vi.fn(async () => {}),
    splitForSpeech: (text, final, eager) => {
      const at = text.lastIndexOf('. ');
      if (final) return { pieces: text.trim() ? [text.trim()] : [], rest: '' };
      if (at < 0) return eager && text.length > 20 ? { pieces: [text.trim()], rest: '' } : { pieces: [], rest: text };
      return { pieces: [text.slice(0, at + 1).trim()], rest: text.slice(at + 1) };
    },
    specialistsForTool: (tool) => (tool === 'gmail_search' ? ['communicatie'] : []),
    speech: {
      speak: (text) => {
        spokeThisTurn = true;
        spoken.push(text);
      },
      stopSpeech: vi.fn(),
      isPlaying: () => false,
      spokeThisTurn: () => spokeThisTurn,
      clearSpokeThisTurn: () => {
        spokeThisTurn = false;
      },
    },
    openOnboarding: vi.fn(),
    ...overrides,
  };
  return { services, runs, spoken };
}

/** A started conversation whose first connection check has answered. */
async function connected(overrides: Partial<ConversationServices> = {}) {
  const fake = fakeServices(overrides);
  const conversation = createConversation(settings, fake.services);
  conversation.start();
  await vi.waitFor(() => expect(conversation.snapshot().connection.detail).not.toBe('not connected'));
  return { conversation, ...fake };
}

const approval: PendingApproval = { runId: 'r1', description: 'Send the mail?', choices: ['once', 'always', 'deny'] };

/** The approvals waiting, oldest first, as the views read them. */
const waiting = (conversation: Conversation) =>
  conversation.snapshot().approvals.map(({ runId, description, answering }) => ({ runId, description, answering }));
const waits = (shown: PendingApproval, answering = false) => ({ runId: shown.runId, description: shown.description, answering });
const oldestId = (conversation: Conversation) => conversation.snapshot().approvals[0].id;

describe('approval words', () => {
  it.each([
    ['yes please', 'once'],
    ['YES', 'once'],
    ['oké', 'once'],
    ['Oké, doe maar', 'once'],
    ['okay then', 'once'],
    ['go ahead', 'once'],
    ['Go ahead!', 'once'],
    ['sure.', 'once'],
    ['no thanks', 'deny'],
    ["don't", 'deny'],
    ["Don't do that", 'deny'],
    ['stop', 'deny'],
    ['nee', 'deny'],
    ["yesterday's figures", null],
    ['nobody called?', null],
    ['okey', null],
    ['going ahead', null],
    ['yes_no', null],
    ['yes1', null],
    ['stopwatch', null],
    ['why not', null],
  ])('%j → %s', (text, answer) => {
    expect(approvalAnswerFor(text)).toBe(answer);
  });
});

describe('failure texts', () => {
  it.each([
    ['Core antwoordde 429', 'Rate limit reached on the AI account — try again in a minute.'],
    ['Failed to fetch', 'No connection to the Core — check that it is running (Settings → Account).'],
    ['NetworkError when attempting to fetch resource.', 'No connection to the Core — check that it is running (Settings → Account).'],
    ['connect econnrefused 127.0.0.1:8643', 'No connection to the Core — check that it is running (Settings → Account).'],
    ['Core events 401', 'The Core rejected the API key — check it in Settings → Account.'],
    ['Core antwoordde 403', 'The Core rejected the API key — check it in Settings → Account.'],
    ['Core antwoordde 429 after 401', 'Rate limit reached on the AI account — try again in a minute.'],
    ['run failed', 'run failed'],
  ])('%j', (message, text) => {
    expect(failureText(message)).toBe(text);
  });
});

describe('connection check', () => {
  it('ignores the answer of a check that a newer one overtook', async () => {
    const answers: Array<Deferred<{ ok: boolean; detail: string }>> = [];
    const { services } = fakeServices({
      checkCore: () => {
        const answer = deferred<{ ok: boolean; detail: string }>();
        answers.push(answer);
        return answer.promise;
      },
    });
    const conversation = createConversation(settings, services);
    conversation.start();
    conversation.replaceSettings({ ...settings, apiKey: 'ke' });
    conversation.replaceSettings({ ...settings, apiKey: 'key' });
    expect(answers).toHaveLength(3);
    answers[2].resolve({ ok: false, detail: 'HTTP 401' });
    answers[0].resolve({ ok: true, detail: 'old' });
    answers[1].resolve({ ok: true, detail: 'older' });
    await vi.waitFor(() => expect(conversation.snapshot().connection.detail).toBe('HTTP 401'));
    await new Promise((r) => setTimeout(r, 0));
    expect(conversation.snapshot()).toMatchObject({ connection: { ok: false, detail: 'HTTP 401' }, kestoState: 'offline' });
    conversation.dispose();
  });

  it('takes the profile names and opens onboarding when not onboarded', async () => {
    const { conversation, services } = await connected({
      fetchAppConfig: async () => readAppConfig({ assistantName: 'Nova', userName: '', onboarded: false }),
    });
    await vi.waitFor(() => expect(conversation.snapshot().settings.assistantName).toBe('Nova'));
    expect(conversation.snapshot().settings.userName).toBe('Dorin');
    expect(services.openOnboarding).toHaveBeenCalledTimes(1);
    conversation.dispose();
  });

  it('does not start a check when only the names change', async () => {
    const checkCore = vi.fn(async () => ({ ok: true, detail: 'verbonden' }));
    const { conversation } = await connected({ checkCore });
    conversation.replaceSettings({ ...conversation.snapshot().settings, userName: 'Ann' });
    expect(checkCore).toHaveBeenCalledTimes(1);
    conversation.dispose();
  });
});

describe('sendMessage', () => {
  it('streams, speaks eagerly until something was spoken, flushes at the end and stores the reply', async () => {
    const { conversation, runs, spoken } = await connected();
    conversation.setChatInput('  How are we doing?  ');
    const sending = conversation.sendMessage();
    expect(conversation.snapshot()).toMatchObject({ chatInput: '', kestoState: 'thinking' });
    expect(runs[0].history).toEqual([{ role: 'user', content: 'How are we doing?' }]);
    runs[0].handlers.onToken('Revenue is up, twelve percent');
    runs[0].handlers.onToken(' since Monday. Mail');
    expect(conversation.snapshot().liveReply).toBe('Revenue is up, twelve percent since Monday. Mail');
    expect(spoken).toEqual(['Revenue is up, twelve percent', 'since Monday.']);
    runs[0].reply.resolve('Revenue is up, twelve percent since Monday. Mail is quiet.');
    await sending;
    expect(spoken.at(-1)).toBe('Mail');
    expect(conversation.snapshot()).toMatchObject({ liveReply: '', kestoState: 'idle' });
    expect(conversation.snapshot().history.at(-1)).toEqual({
      role: 'assistant',
      content: 'Revenue is up, twelve percent since Monday. Mail is quiet.',
    });
    conversation.dispose();
  });

  it.each([
    ['the text is white space only', '   ', true, false],
    ['the Core is not connected', 'hello', false, false],
    ['the conversation was disposed', 'hello', true, true],
  ])('does nothing when %s', async (_case, text, ok, disposed) => {
    const { conversation, runs } = await connected({ checkCore: async () => ({ ok, detail: 'checked' }) });
    if (disposed) conversation.dispose();
    await conversation.sendMessage(text);
    expect(runs).toHaveLength(0);
    expect(conversation.snapshot().history).toEqual([]);
    conversation.dispose();
  });

  it('adds "(no reply)" for an empty final text', async () => {
    const { conversation, runs } = await connected();
    const sending = conversation.sendMessage('hi');
    runs[0].reply.resolve('');
    await sending;
    expect(conversation.snapshot().history.at(-1)?.content).toBe('(no reply)');
    conversation.dispose();
  });

  it('drops a run that a newer send aborted without a trace', async () => {
    const { conversation, runs } = await connected();
    const first = conversation.sendMessage('first');
    runs[0].handlers.onToken('Partial answer');
    const second = conversation.sendMessage('second');
    expect(runs[0].handlers.signal.aborted).toBe(true);
    expect(conversation.snapshot().liveReply).toBe('');
    await first;
    runs[0].handlers.onToken(' late piece');
    expect(conversation.snapshot()).toMatchObject({ liveReply: '', kestoState: 'thinking' });
    runs[1].handlers.onToken('Second reply');
    runs[1].reply.resolve('Second reply');
    await second;
    expect(conversation.snapshot().history).toEqual([
      { role: 'user', content: 'first' },
      { role: 'user', content: 'second' },
      { role: 'assistant', content: 'Second reply' },
    ]);
    expect(runs[1].history.map((m) => m.content)).toEqual(['first', 'second']);
    conversation.dispose();
  });

  it('keeps the approval and the activity when the run fails, and maps the failure', async () => {
    const { conversation, runs, spoken } = await connected();
    const sending = conversation.sendMessage('mail Ann');
    runs[0].handlers.onTool?.('gmail_send', 'started');
    runs[0].handlers.onApproval(approval);
    expect(spoken).toContain('Send the mail?');
    runs[0].handlers.onTool?.('gmail_send', 'started');
    runs[0].reply.reject(new Error('Core events 401'));
    await sending;
    expect(waiting(conversation)).toEqual([waits(approval)]);
    expect(conversation.snapshot()).toMatchObject({
      activity: 'gmail_send…',
      liveReply: '',
      kestoState: 'idle',
    });
    expect(conversation.snapshot().history.at(-1)?.content).toBe('The Core rejected the API key — check it in Settings → Account.');
    conversation.dispose();
  });

  it('clears the approval and the activity when the run completes', async () => {
    const { conversation, runs } = await connected();
    const sending = conversation.sendMessage('mail Ann');
    runs[0].handlers.onApproval(approval);
    runs[0].handlers.onTool?.('gmail_send', 'started');
    runs[0].reply.resolve('Sent.');
    await sending;
    expect(conversation.snapshot()).toMatchObject({ approvals: [], activity: '' });
    conversation.dispose();
  });

  it.each([
    ['yes please', 'once'],
    ['No thanks', 'deny'],
  ])('answers a pending approval with %j instead of sending it', async (text, choice) => {
    const { conversation, runs, services } = await connected();
    const sending = conversation.sendMessage('mail Ann');
    runs[0].handlers.onApproval(approval);
    conversation.setChatInput(text);
    await conversation.sendMessage();
    expect(services.sendApproval).toHaveBeenCalledWith(expect.anything(), 'r1', choice, expect.anything());
    expect(conversation.snapshot()).toMatchObject({ approvals: [], chatInput: '' });
    expect(runs).toHaveLength(1);
    runs[0].reply.resolve('Done.');
    await sending;
    conversation.dispose();
  });

  it.each(["yesterday's figures", 'nobody called?'])('sends %j as a message while an approval waits', async (text) => {
    const { conversation, runs, services } = await connected();
    void conversation.sendMessage('mail Ann');
    runs[0].handlers.onApproval(approval);
    void conversation.sendMessage(text);
    expect(runs).toHaveLength(2);
    expect(services.sendApproval).not.toHaveBeenCalled();
    conversation.dispose();
  });

  it('keeps an approval that arrived while the previous answer was on its way', async () => {
    const answered = deferred<void>();
    const { conversation, runs } = await connected({ sendApproval: () => answered.promise });
    void conversation.sendMessage('mail Ann');
    runs[0].handlers.onApproval(approval);
    const answering = conversation.answerApproval(oldestId(conversation), 'once');
    const next = { ...approval, description: 'And delete the draft?' };
    runs[0].handlers.onApproval(next);
    expect(waiting(conversation)).toEqual([waits(next)]);
    answered.resolve();
    await answering;
    expect(waiting(conversation)).toEqual([waits(next)]);
    conversation.dispose();
  });

  it('answers once: buttons and typed words send nothing more while the answer is on its way', async () => {
    const answers = [deferred<void>(), deferred<void>()];
    const pending = [...answers];
    const sendApproval = vi.fn<ConversationServices['sendApproval']>(() => pending.shift()!.promise);
    const { conversation, runs } = await connected({ sendApproval });
    void conversation.sendMessage('mail Ann');
    runs[0].handlers.onApproval(approval);
    const id = oldestId(conversation);
    expect(waiting(conversation)).toEqual([waits(approval)]);

    const first = conversation.answerApproval(id, 'once');
    expect(waiting(conversation)).toEqual([waits(approval, true)]);
    await conversation.answerApproval(id, 'deny');
    conversation.setChatInput('yes');
    await conversation.sendMessage();
    expect(sendApproval).toHaveBeenCalledTimes(1);
    expect(runs).toHaveLength(1);
    expect(conversation.snapshot().chatInput).toBe('');

    // A failed answer gives the approval back to the user, who may answer again.
    answers[0].reject(new Error('Approval failed (502)'));
    await first;
    expect(waiting(conversation)).toEqual([waits(approval)]);
    const second = conversation.answerApproval(id, 'deny');
    answers[1].resolve();
    await second;
    expect(sendApproval.mock.calls.map((call) => call[2])).toEqual(['once', 'deny']);
    expect(conversation.snapshot().approvals).toEqual([]);
    conversation.dispose();
  });

  it('keeps the approval and reports when answering fails', async () => {
    const { conversation, runs } = await connected({
      sendApproval: async () => {
        throw new Error('Approval failed (500)');
      },
    });
    void conversation.sendMessage('mail Ann');
    runs[0].handlers.onApproval(approval);
    await conversation.answerApproval(oldestId(conversation), 'always');
    expect(waiting(conversation)).toEqual([waits(approval)]);
    expect(conversation.snapshot().notice).toBe('Approval failed (500)');
    conversation.dispose();
  });
});

describe('approvals belong to their run', () => {
  const missionApproval: PendingApproval = { runId: 'm-run', description: 'Upload the report?', choices: ['once', 'deny'] };

  it("keeps a mission step's approval through a chat turn, unspoken, and answers it under the mission run's id", async () => {
    const { conversation, runs, spoken, services } = await connected();
    conversation.receiveApproval(missionApproval);
    const sending = conversation.sendMessage('how are we doing?');
    runs[0].reply.resolve('Fine.');
    await sending;

    expect(waiting(conversation)).toEqual([waits(missionApproval)]);
    expect(spoken).not.toContain('Upload the report?');
    await conversation.sendMessage('yes');
    expect(services.sendApproval).toHaveBeenCalledWith(expect.anything(), 'm-run', 'once', expect.anything());
    expect(conversation.snapshot().approvals).toEqual([]);
    conversation.dispose();
  });

  it.each<[string, (run: RunHandlers, receive: (a: PendingApproval) => void) => void, PendingApproval[]]>([
    ['its own approval goes', (run) => run.onApproval(approval), []],
    ["a mission's approval asked before the turn's stays", (run, receive) => (receive(missionApproval), run.onApproval(approval)), [missionApproval]],
    ["a mission's approval asked after the turn's stays", (run, receive) => (run.onApproval(approval), receive(missionApproval)), [missionApproval]],
  ])('when a chat turn completes, %s', async (_, during, left) => {
    const { conversation, runs } = await connected();
    const sending = conversation.sendMessage('mail Ann');
    during(runs[0].handlers, conversation.receiveApproval);
    runs[0].reply.resolve('Sent.');
    await sending;
    expect(waiting(conversation)).toEqual(left.map((shown) => waits(shown)));
    conversation.dispose();
  });

  it('clears an approval that an earlier failed turn left when a later turn completes', async () => {
    const { conversation, runs } = await connected();
    const failing = conversation.sendMessage('mail Ann');
    runs[0].handlers.onApproval(approval);
    runs[0].reply.reject(new Error('run failed'));
    await failing;
    const sending = conversation.sendMessage('and now?');
    runs[1].reply.resolve('Done.');
    await sending;
    expect(conversation.snapshot().approvals).toEqual([]);
    conversation.dispose();
  });

  it("drops an overtaken turn's approval, leaving the new turn's and a mission's", async () => {
    const { conversation, runs, services } = await connected();
    void conversation.sendMessage('mail Ann');
    runs[0].handlers.onApproval(approval);
    conversation.receiveApproval(missionApproval);
    void conversation.sendMessage('mail Bob instead');
    const bobs: PendingApproval = { runId: 'r2', description: 'Send the mail to Bob?', choices: ['once', 'deny'] };
    runs[1].handlers.onApproval(bobs);
    expect(waiting(conversation)).toEqual([waits(missionApproval), waits(bobs)]);

    await conversation.answerApproval(conversation.snapshot().approvals[1].id, 'once');
    expect(services.sendApproval).toHaveBeenLastCalledWith(expect.anything(), 'r2', 'once', expect.anything());
    expect(waiting(conversation)).toEqual([waits(missionApproval)]);
    conversation.dispose();
  });

  it('lets several wait at once, oldest first; answering one leaves the others', async () => {
    const { conversation, runs, services } = await connected();
    const later: PendingApproval = { runId: 'm-run-2', description: 'Post the summary?', choices: ['once', 'deny'] };
    conversation.receiveApproval(missionApproval);
    void conversation.sendMessage('mail Ann');
    runs[0].handlers.onApproval(approval);
    conversation.receiveApproval(later);
    expect(waiting(conversation)).toEqual([waits(missionApproval), waits(approval), waits(later)]);

    await conversation.answerApproval(conversation.snapshot().approvals[1].id, 'always');
    expect(services.sendApproval).toHaveBeenLastCalledWith(expect.anything(), 'r1', 'always', expect.anything());
    expect(waiting(conversation)).toEqual([waits(missionApproval), waits(later)]);

    // A typed answer is for the oldest, the one the banner shows.
    await conversation.sendMessage('no');
    expect(services.sendApproval).toHaveBeenLastCalledWith(expect.anything(), 'm-run', 'deny', expect.anything());
    expect(waiting(conversation)).toEqual([waits(later)]);

    // A run that asks again waits for one answer only: its new request replaces its old one.
    const again = { ...later, description: 'Post it to the team instead?' };
    conversation.receiveApproval(missionApproval);
    conversation.receiveApproval(again);
    expect(waiting(conversation)).toEqual([waits(missionApproval), waits(again)]);
    conversation.dispose();
  });

  it("lets a mission's approval go only when its own run ends", async () => {
    const { conversation } = await connected();
    conversation.receiveApproval(missionApproval);
    conversation.releaseApproval('another-run');
    expect(waiting(conversation)).toEqual([waits(missionApproval)]);
    conversation.releaseApproval('m-run');
    expect(conversation.snapshot().approvals).toEqual([]);
    conversation.dispose();
  });
});

describe('timers', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it('keeps a specialist marked 4000 ms after its latest mark', async () => {
    const { services } = fakeServices();
    const conversation = createConversation(settings, services);
    conversation.markActive(['financien', 'ops-tandeo']);
    await vi.advanceTimersByTimeAsync(3000);
    conversation.markActive(['financien']);
    await vi.advanceTimersByTimeAsync(1000);
    expect([...conversation.snapshot().activeSpecialists]).toEqual(['financien']);
    await vi.advanceTimersByTimeAsync(2999);
    expect(conversation.snapshot().activeSpecialists.has('financien')).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    expect(conversation.snapshot().activeSpecialists.size).toBe(0);
    conversation.dispose();
  });

  it('polls every five minutes, restarting the period on every settings change', async () => {
    const fetchState = vi.fn(async () => readBridgeState({}));
    const { services } = fakeServices({ fetchState });
    const conversation = createConversation(settings, services);
    conversation.start();
    expect(fetchState).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(200_000);
    conversation.replaceSettings({ ...settings, voiceReplies: false });
    expect(fetchState).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(299_999);
    expect(fetchState).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(fetchState).toHaveBeenCalledTimes(3);
    conversation.dispose();
    await vi.advanceTimersByTimeAsync(600_000);
    expect(fetchState).toHaveBeenCalledTimes(3);
  });
});

describe('state poll', () => {
  it('keeps the last good state on failure and clears the notice on the next success', async () => {
    let failing = false;
    const { conversation } = await connected({
      fetchState: async () => {
        if (failing) throw new Error('Bridge 500');
        return readBridgeState({ approvals: [{}] });
      },
      fetchAutomations: async () => {
        throw new Error('Werk 500');
      },
    });
    await vi.waitFor(() => expect(conversation.snapshot().bridgeState?.approvals).toEqual([{}]));
    expect(conversation.snapshot().automations).toEqual([]);
    failing = true;
    await conversation.refreshState(true);
    expect(conversation.snapshot()).toMatchObject({ bridgeState: { approvals: [{}] }, notice: 'Bridge 500' });
    failing = false;
    await conversation.refreshState();
    expect(conversation.snapshot().notice).toBe('');
    conversation.dispose();
  });

  it('recovers on the next poll after both services were away: connection, profile, state and automations', async () => {
    let away = true;
    const unanswered = () => Promise.reject(new Error('The Bridge did not answer in time'));
    const automation = { id: 'daily', name: 'Daily', schedule: '0 8 * * *', enabled: true, last_run: '', last_status: '', next_run: '' };
    const { conversation } = await connected({
      checkCore: async () => (away ? { ok: false, detail: 'The Core did not answer in time' } : { ok: true, detail: 'm' }),
      fetchAppConfig: async () => (away ? unanswered() : readAppConfig({ onboarded: true, company: 'Tolv' })),
      fetchState: async () => (away ? unanswered() : readBridgeState({ approvals: [{}] })),
      fetchAutomations: async () => (away ? unanswered() : [automation]),
    });
    await vi.waitFor(() => expect(conversation.snapshot().notice).toBe('The Bridge did not answer in time'));
    expect(conversation.snapshot()).toMatchObject({ kestoState: 'offline', appConfig: null, bridgeReachable: false });

    away = false;
    await conversation.refreshState();
    await vi.waitFor(() => expect(conversation.snapshot().appConfig?.company).toBe('Tolv'));
    expect(conversation.snapshot()).toMatchObject({
      connection: { ok: true },
      kestoState: 'idle',
      notice: '',
      bridgeState: { approvals: [{}] },
      bridgeReachable: true,
      automations: [automation],
    });

    away = true;
    await conversation.refreshState();
    expect(conversation.snapshot()).toMatchObject({ automations: [automation], bridgeState: { approvals: [{}] }, bridgeReachable: false });
    conversation.dispose();
  });

  /** A conversation whose state reads the test answers by hand; each read keeps its signal. */
  function handAnsweredPolls() {
    const reads: Array<{ fresh: boolean; apiKey: string; reply: Deferred<BridgeState>; signal: AbortSignal }> = [];
    const { services } = fakeServices({
      fetchState: (asked, fresh, signal) => {
        const reply = deferred<BridgeState>();
        reads.push({ fresh, apiKey: asked.apiKey, reply, signal });
        return reply.promise;
      },
    });
    return { reads, conversation: createConversation(settings, services) };
  }

  it('keeps a fresh gathering when a plain poll follows it, and answers both with it', async () => {
    const { reads, conversation } = handAnsweredPolls();
    const fresh = conversation.refreshState(true);
    const plain = conversation.refreshState();
    expect(reads.map((read) => [read.fresh, read.signal.aborted])).toEqual([[true, false]]);
    reads[0].reply.resolve(readBridgeState({ approvals: [{}, {}] }));
    await plain;
    expect(conversation.snapshot().bridgeState?.approvals).toEqual([{}, {}]);
    await fresh;
    void conversation.refreshState();
    expect(reads.map((read) => read.fresh)).toEqual([true, false]);
    conversation.dispose();
  });

  const answerOld = (reply: Deferred<BridgeState>) => reply.resolve(readBridgeState({ approvals: [] }));
  const failOld = (reply: Deferred<BridgeState>) => reply.reject(new Error('Bridge 500'));
  it.each([
    ['plain', 'plain', answerOld],
    ['plain', 'fresh', answerOld],
    ['plain', 'fresh', failOld],
    ['fresh', 'fresh', answerOld],
    ['fresh', 'plain one for a new key', answerOld],
    ['fresh', 'plain one for a new key', failOld],
  ])('the late answer of a %s poll overtaken by a %s never overwrites the newer one', async (older, newer, answerLate) => {
    const { reads, conversation } = handAnsweredPolls();
    const overtaken = conversation.refreshState(older === 'fresh');
    if (newer.endsWith('new key')) conversation.replaceSettings({ ...settings, apiKey: 'k2' });
    else void conversation.refreshState(newer === 'fresh');
    expect(reads.map((read) => read.signal.aborted)).toEqual([true, false]);
    reads[1].reply.resolve(readBridgeState({ approvals: [{}] }));
    await vi.waitFor(() => expect(conversation.snapshot().bridgeState?.approvals).toEqual([{}]));
    answerLate(reads[0].reply);
    await overtaken;
    expect(conversation.snapshot()).toMatchObject({ bridgeState: { approvals: [{}] }, notice: '' });
    conversation.dispose();
  });

  it('reads nothing without an API key', async () => {
    const fetchState = vi.fn(async () => readBridgeState({}));
    const { services } = fakeServices({ fetchState });
    const conversation = createConversation({ ...settings, apiKey: '' }, services);
    await conversation.refreshState();
    expect(fetchState).not.toHaveBeenCalled();
    conversation.dispose();
  });
});
