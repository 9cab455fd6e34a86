import { describe, expect, it, vi } from 'vitest';
import { readAutomation } from '../../services/records';
import { createWorkActions, type WorkActionDeps, type WorkActions, type WorkService } from './actions';

const daily = readAutomation({ id: 'daily', name: 'Daily digest', schedule: 'every day', enabled: true });
const paused = readAutomation({ id: 'watch', name: 'Payout watch', schedule: 'hourly', enabled: false });

/** Actions over a Bridge that records every request and, when told, refuses them all. */
function workActions(over: Partial<WorkActionDeps> = {}, { failure = '', note = 'Goal started: Tidy up' } = {}) {
  const requests: string[] = [];
  const answer = async (request: string) => {
    requests.push(request);
    if (failure) throw new Error(failure);
  };
  const service: WorkService = {
    goalAction: (action) => answer(`goal ${action}`),
    startGoal: async (text) => {
      await answer(`start ${text}`);
      return note;
    },
    automationAction: (id, action) => answer(`${id} ${action}`),
  };
  const reported: string[] = [];
  const deps: WorkActionDeps = {
    service,
    confirm: vi.fn(async () => true),
    prompt: vi.fn(async () => 'Tidy up'),
    report: (text) => reported.push(text),
    refreshState: vi.fn(async () => {}),
    automations: () => [daily, paused],
    assistantName: () => 'Nova',
    ...over,
  };
  return { actions: createWorkActions(deps), deps, requests, reported };
}

describe('work actions', () => {
  it.each<[string, (actions: WorkActions) => Promise<void>, string, string, string]>([
    ['pause a goal', (a) => a.pauseGoal(), 'goal pause', '⏸ goal paused (±1 min)', 'Goal action failed (500)'],
    ['resume a goal', (a) => a.resumeGoal(), 'goal resume', '▶ goal resumed (±1 min)', 'Goal action failed (500)'],
    ['finish a goal', (a) => a.finishGoal(), 'goal clear', 'goal completed (±1 min)', 'Goal action failed (500)'],
    ['set a goal', (a) => a.setGoal(), 'start Tidy up', '◎ Goal started: Tidy up', 'describe the goal in a few words'],
    ['run an automation now', (a) => a.runNow(daily), 'daily run', '▶ Daily digest started', 'run failed (404)'],
    ['switch an enabled automation', (a) => a.flipSwitch(daily), 'daily pause', '⏸ Daily digest paused', 'pause failed (500)'],
    ['switch a paused automation', (a) => a.flipSwitch(paused), 'watch resume', '▶ Payout watch resumed', 'resume failed (500)'],
  ])('%s: one request, its line on success, the bare message on failure', async (_case, act, request, success, failure) => {
    const done = workActions();
    await act(done.actions);
    expect(done.requests).toEqual([request]);
    expect(done.reported).toEqual([success]);

    const failed = workActions({}, { failure });
    await act(failed.actions);
    expect(failed.requests).toEqual([request]);
    expect(failed.reported).toEqual([failure]);
  });

  it('refreshes with a fresh gathering after a switch, and not when it failed', async () => {
    const done = workActions();
    await done.actions.flipSwitch(daily);
    expect(done.deps.refreshState).toHaveBeenCalledWith(true);
    const failed = workActions({}, { failure: 'pause failed (500)' });
    await failed.actions.flipSwitch(daily);
    expect(failed.deps.refreshState).not.toHaveBeenCalled();
  });

  it('asks before finishing a goal and does nothing on no', async () => {
    const confirm = vi.fn(async () => false);
    const { actions, requests, reported } = workActions({ confirm });
    await actions.finishGoal();
    expect(confirm).toHaveBeenCalledWith('Finish and remove this goal?', { ok: 'Finish' });
    expect([requests, reported]).toEqual([[], []]);
  });

  it('asks for a goal in plain words and starts nothing when the prompt is cancelled', async () => {
    const prompt = vi.fn(async () => null);
    const { actions, requests } = workActions({ prompt });
    await actions.setGoal();
    expect(prompt).toHaveBeenCalledWith('Set a goal', {
      body: 'Nova keeps working on it, turn after turn, until it is done.',
      placeholder: 'e.g. clean up the test data in Tandeo',
      ok: 'Start',
    });
    expect(requests).toEqual([]);
  });

  it('says "goal started" when the Bridge gives no note', async () => {
    const { actions, reported } = workActions({}, { note: '' });
    await actions.setGoal();
    expect(reported).toEqual(['◎ goal started']);
  });
});
