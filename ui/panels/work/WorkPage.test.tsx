import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { readAutomation, type Automation } from '../../services/records';
import { readRunRecord, type Goal, type RunRecord } from '../../services/panelRecords';
import { createStatusLine } from '../statusLine';
import { testConversation, testSettings } from '../testConversation';
import type { WorkService } from './actions';
import { localDate } from '../../foundation/time';
import { notices } from '../../foundation/notices/noticeService';
import type { WorkLoads } from './lists';
import { WorkPage } from './WorkPage';

const today = localDate(new Date());

interface Options {
  automations?: Automation[];
  runs?: () => Promise<readonly RunRecord[]>;
  goals?: () => Promise<readonly Goal[]>;
  confirm?: () => Promise<boolean>;
  automationAction?: WorkService['automationAction'];
  /** What to wait for before the test goes on; the lists by default. */
  wait?: 'lists' | 'automations';
}

/** The work page over a real conversation whose poll hands it the automations the Bridge holds. */
async function showWork(options: Options = {}) {
  // The Bridge's list: pausing and resuming change it, and every poll reads it again.
  const held = (options.automations ?? []).map((automation) => ({ ...automation }));
  const requests: string[] = [];
  const { conversation, fetchState } = testConversation(testSettings, {
    services: { fetchAutomations: async () => held.map((automation) => ({ ...automation })) },
  });
  const service: WorkService & WorkLoads = {
    fetchRuns: options.runs ?? (async () => []),
    fetchGoals: options.goals ?? (async () => []),
    goalAction: async () => {},
    startGoal: async () => '',
    automationAction:
      options.automationAction ??
      (async (id, action) => {
        requests.push(`${id} ${action}`);
        const automation = held.find((entry) => entry.id === id);
        if (automation && action !== 'run') automation.enabled = action === 'resume';
      }),
  };
  const confirm = vi.fn(options.confirm ?? (async () => true));
  const onClose = vi.fn();
  render(
    <WorkPage
      conversation={conversation}
      service={service}
      confirm={confirm}
      prompt={async () => null}
      statusLine={createStatusLine()}
      formatTime={(text) => text}
      timeZone="Europe/Amsterdam"
      onClose={onClose}
      onNewAutomation={() => {}}
    />,
  );
  if (options.wait !== 'automations') await screen.findByText('This week');
  await waitFor(() => expect(conversation.snapshot().automations).toHaveLength(held.length));
  return { requests, confirm, onClose, fetchState };
}

const freshPolls = (fetchState: { mock: { calls: unknown[][] } }) => fetchState.mock.calls.filter((call) => call[1] === true).length;

const three: Automation[] = [
  { id: 'briefing', name: 'Morning briefing', schedule: 'every day at 08:00', enabled: true },
  { id: 'watch', name: 'Payout watch', schedule: 'every 2 hours', enabled: false },
  { id: 'report', name: 'Weekly report', schedule: 'Mondays', enabled: true },
].map(readAutomation);

afterEach(cleanup);

describe('pause and resume everything', () => {
  it('asks with the number of enabled automations and pauses them in list order on yes', async () => {
    const { requests, confirm, fetchState } = await showWork({ automations: three });
    fireEvent.click(screen.getByRole('button', { name: '⏸ PAUSE EVERYTHING' }));
    await screen.findByRole('button', { name: '▶ RESUME EVERYTHING' });
    expect(confirm).toHaveBeenCalledWith('Pause all 2 automations?', { ok: 'Pause all' });
    expect(requests).toEqual(['briefing pause', 'report pause']);
    expect(freshPolls(fetchState)).toBe(1);
    expect(screen.queryAllByRole('switch', { checked: true })).toEqual([]);
    // Said in the panel and on the main screen's notice line, which stays when the panel closes.
    await screen.findByText('⏸ 2 automations paused');
    expect(notices.current()?.text).toBe('⏸ 2 automations paused');
  });

  it('sends nothing when the answer is no', async () => {
    const { requests, confirm, fetchState } = await showWork({ automations: three, confirm: async () => false });
    fireEvent.click(screen.getByRole('button', { name: '⏸ PAUSE EVERYTHING' }));
    await waitFor(() => expect(confirm).toHaveBeenCalled());
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(requests).toEqual([]);
    expect(freshPolls(fetchState)).toBe(0);
  });

  it('resumes every automation at once when none is enabled, and goes on past a failure', async () => {
    const off = three.map((automation) => ({ ...automation, enabled: false }));
    const requests: string[] = [];
    const { confirm, fetchState } = await showWork({
      automations: off,
      automationAction: async (id, action) => {
        requests.push(`${id} ${action}`);
        if (id === 'watch') throw new Error('resume failed (500)');
      },
    });
    fireEvent.click(screen.getByRole('button', { name: '▶ RESUME EVERYTHING' }));
    await waitFor(() => expect(freshPolls(fetchState)).toBe(1));
    expect(confirm).not.toHaveBeenCalled();
    expect(requests).toEqual(['briefing resume', 'watch resume', 'report resume']);
    expect(screen.queryByText('resume failed (500)')).toBeNull();
    await screen.findByText('▶ 2 of 3 automations resumed');
  });
});

describe('the work page', () => {
  it('shows an action’s failure in the status line without a prefix', async () => {
    await showWork({
      automations: three,
      automationAction: async () => {
        throw new Error('run failed (502)');
      },
    });
    fireEvent.click(screen.getByRole('button', { name: 'Run Weekly report now' }));
    expect((await screen.findByText('run failed (502)')).className).toContain('work-status');
  });

  it('closes on a click on the plane, not on a card or a gauge', async () => {
    const { onClose } = await showWork({
      runs: async () => [readRunRecord({ name: 'Sync', status: 'completed', start: `${today}T08:00`, dur: 5 })],
    });
    fireEvent.click(screen.getByText('Succeeded in 5s.'));
    fireEvent.click(screen.getByText('RUNS TODAY'));
    fireEvent.click(screen.getByText('All quiet'));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('region', { name: 'Work' }));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('shows empty lists when the runs and goals fail to load', async () => {
    await showWork({
      automations: three,
      runs: async () => {
        throw new Error('Runs 500');
      },
      goals: async () => {
        throw new Error('Goals 500');
      },
    });
    screen.getByText('No runs yet today — the river fills as Kesto works.');
    screen.getByText("Hand Kesto a goal and it keeps working turn after turn until it's done.");
    expect(screen.getByText('0 runs · 100% succeeded').parentElement?.textContent).toBe('This week 0 runs · 100% succeeded');
    const gauge = screen.getByText('SUCCESS %').parentElement!;
    expect(within(gauge).getByText('100')).toBeTruthy();
    expect(screen.getByText('⚡ AUTOMATIONS · 2').parentElement?.textContent).toBe('⚡ AUTOMATIONS · 2TZ EUROPE/AMSTERDAM');
    screen.getByText('⚠ Could not load runs: Runs 500 · goals: Goals 500');
  });

  it('shows the automations and works their switches while the runs and goals still load', async () => {
    const { requests } = await showWork({
      automations: three,
      runs: () => new Promise(() => {}),
      goals: () => new Promise(() => {}),
      wait: 'automations',
    });
    expect(screen.getByRole('status').textContent).toBe('Loading runs and goals…');
    expect(screen.queryByText('This week')).toBeNull();
    fireEvent.click(screen.getByRole('switch', { name: 'Payout watch' }));
    await waitFor(() => expect(requests).toEqual(['watch resume']));
  });
});
