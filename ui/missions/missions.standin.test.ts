// @vitest-environment node
// Missions against the stand-in over real HTTP: the store and runner on the real Bridge and Core
// clients, beside a real conversation for the approval banner.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { startStandin, type Standin } from '../../standin/server.ts';
import { createConversation, type Conversation } from '../conversation/controller.ts';
import { DEFAULT_SETTINGS, type Settings } from '../foundation/settings.ts';
import { fetchAppConfig, fetchAutomations, fetchState } from '../services/bridge.ts';
import { createMission, deleteMission, fetchRoleTemplates, listMissions, saveMission } from '../services/bridgePanels.ts';
import { checkCore, sendApproval } from '../services/core.ts';
import { stopRun, streamRun } from '../services/coreRun.ts';
import { splitForSpeech } from '../voice/splitForSpeech.ts';
import { finished, logLines } from './fakeServices.ts';
import { createMissionRunner, type MissionHandlers } from './runner.ts';
import { createMissionStore } from './store.ts';

let standin: Standin;
let settings: Settings;
let lifetime: AbortController;

beforeAll(async () => {
  standin = await startStandin({ port: 0, key: 'mission-key', deltaDelayMs: 0 });
  settings = { ...DEFAULT_SETTINGS, bridgeUrl: standin.url, apiKey: standin.key, userName: 'Dorin' };
});
afterAll(() => standin.close());
beforeEach(() => {
  standin.control.reset();
  lifetime = new AbortController();
});
afterEach(() => lifetime.abort());

function missionsApp() {
  const store = createMissionStore({
    bridge: { listMissions, saveMission, deleteMission, fetchRoleTemplates },
    lifetime: lifetime.signal,
  });
  const runner = createMissionRunner({ store, services: { createMission, streamRun, stopRun }, lifetime: lifetime.signal });
  return { store, runner };
}

const quietHandlers: MissionHandlers = { onApproval() {}, onTool() {}, onRunEnded() {} };

/** The Bridge's copy once it holds what the store holds: saves go out without waiting. */
async function bridgeCopy(id: string) {
  const signal = lifetime.signal;
  return (await listMissions(settings, signal)).find((mission) => mission.id === id);
}

describe('missions on the stand-in', () => {
  it('run to "done" with a deliverable and a summary, saved at the Bridge', async () => {
    const { store, runner } = missionsApp();
    const { id } = await runner.startMission(settings, 'Write the May investor update', 'Tandeo', quietHandlers);
    const done = await finished(store, id);

    expect(done).toMatchObject({ status: 'done', phase: 'done', title: 'Write the May investor update', error: null });
    expect(done.deliverable).toMatch(/^# Write the May investor update\n/);
    expect(done.deliverable).not.toContain('Review notes');
    expect(done.summary).toContain('The deliverable is ready and reviewed.');
    expect(Object.values(done.roles).map((role) => role.status)).toEqual(['done', 'done', 'done', 'done']);
    // The two research roles finish in either order.
    const log = logLines(done);
    expect(log.slice(5, 7).sort()).toEqual([
      expect.stringMatching(/^researcher: done · \d+ chars$/),
      expect.stringMatching(/^strategist: done · \d+ chars$/),
    ]);
    expect([...log.slice(0, 5), ...log.slice(7)]).toEqual([
      'bridge: mission created',
      'orchestrator: planning',
      expect.stringMatching(/^orchestrator: plan: Research the numbers/),
      'researcher: started',
      'strategist: started',
      'builder: started',
      expect.stringMatching(/^builder: done · \d+ chars$/),
      'reviewer: started',
      expect.stringMatching(/^reviewer: done · \d+ chars$/),
      'orchestrator: closing the mission',
      'orchestrator: delivered',
    ]);
    const inputs = standin.control.runs().map((run) => run.input.split('\n')[0]);
    expect(inputs).toEqual([
      'Operator role: orchestrator-plan',
      'Operator role: researcher',
      'Operator role: strategist',
      'Operator role: builder',
      'Operator role: reviewer',
      'Operator role: orchestrator-deliver',
    ]);
    expect(standin.control.runs().every((run) => run.history.length === 0)).toBe(true);
    await vi.waitFor(async () => expect(await bridgeCopy(id)).toEqual(done));
  });

  it('finishes a mission stopped mid-build once it is resumed', async () => {
    const { store, runner } = missionsApp();
    standin.control.scriptRole('builder', { deltaDelayMs: 40 });
    const { id } = await runner.startMission(settings, 'Write the May investor update', 'Tandeo', quietHandlers);
    await vi.waitFor(() => expect(store.snapshot().live.get(`${id}:builder`)).toMatch(/\S/));
    const builderRun = standin.control.runs().at(-1)!.id;

    await runner.stopMission(settings, id);
    const stopped = await finished(store, id);
    expect(stopped).toMatchObject({ status: 'interrupted', phase: 'build', roles: { builder: { status: 'idle', output: '' } } });
    expect(standin.control.requests({ method: 'POST', path: `/core/v1/runs/${builderRun}/stop` })).toHaveLength(1);

    runner.resumeMission(settings, id, quietHandlers);
    const done = await finished(store, id);
    expect(done).toMatchObject({ status: 'done', error: null, roles: { builder: { status: 'done' }, researcher: { status: 'done' } } });
    expect(standin.control.runs().filter((run) => run.input.startsWith('Operator role: researcher'))).toHaveLength(1);
  });

  it('hands the builder of a revision the previous deliverable to start from', async () => {
    const { store, runner } = missionsApp();
    const { id } = await runner.startMission(settings, 'Write the May investor update', 'Tandeo', quietHandlers);
    const first = await finished(store, id);
    const previousOf = (input: string) => /Previous version[^\n]*\n([\s\S]*)\nEnd of previous version\./.exec(input)?.[1];
    const builderInputs = () => standin.control.runs().filter((run) => run.input.startsWith('Operator role: builder')).map((run) => run.input);
    expect(previousOf(builderInputs()[0])).toBe('');

    runner.reviseMission(settings, id, 'Shorter', quietHandlers);
    const revised = await finished(store, id);
    expect(previousOf(builderInputs()[1])).toBe(first.deliverable);
    expect(builderInputs()[1]).toContain('Revision requested by Dorin: Shorter');
    expect(revised.deliverable).toContain('_Revised: Shorter_');
  });
});

describe('an approval inside a mission step', () => {
  let conversation: Conversation;
  afterEach(() => conversation.dispose());

  it('is answered from the banner and the run goes on, while a chat turn meanwhile leaves it in place', async () => {
    conversation = createConversation(settings, {
      checkCore,
      fetchAppConfig,
      fetchState,
      fetchAutomations,
      streamRun,
      sendApproval,
      splitForSpeech,
      specialistsForTool: () => [],
      speech: { speak() {}, stopSpeech() {}, isPlaying: () => false, spokeThisTurn: () => false, clearSpokeThisTurn() {} },
      openOnboarding() {},
    });
    conversation.start();
    await vi.waitFor(() => expect(conversation.snapshot().connection.ok).toBe(true));
    const { store, runner } = missionsApp();
    const handlers: MissionHandlers = {
      onApproval: conversation.receiveApproval,
      onTool() {},
      onRunEnded: conversation.releaseApproval,
    };
    standin.control.scriptRole('builder', { approval: { description: 'Upload the update to the shared Drive?' } });

    const { id } = await runner.startMission(settings, 'Write the May investor update', 'Tandeo', handlers);
    await vi.waitFor(() => expect(conversation.snapshot().approvals).toHaveLength(1));
    const [approval] = conversation.snapshot().approvals;
    const builderRun = standin.control.runs().at(-1)!;
    expect(builderRun.input).toMatch(/^Operator role: builder/);
    expect(approval).toMatchObject({ runId: builderRun.id, description: 'Upload the update to the shared Drive?', choices: ['once', 'always', 'deny'] });

    await conversation.sendMessage('How are we doing today?');
    expect(conversation.snapshot().history.at(-1)?.content).toContain('Tandeo');
    expect(conversation.snapshot().approvals).toEqual([approval]);
    expect(store.snapshot().running.has(id)).toBe(true);

    await conversation.answerApproval(approval.id, 'once');
    const done = await finished(store, id);
    expect(standin.control.approvals()).toEqual([{ runId: builderRun.id, requestId: expect.any(String), choice: 'once' }]);
    expect(done).toMatchObject({ status: 'done', roles: { builder: { status: 'done' } } });
    expect(conversation.snapshot().approvals).toEqual([]);
  });
});
