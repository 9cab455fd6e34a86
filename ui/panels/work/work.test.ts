import { afterEach, describe, expect, it } from 'vitest';
import { formatTime } from '../../foundation/time';
import { readAutomation, readBriefing } from '../../services/records';
import { readGoal, readRunRecord, type RunRecord } from '../../services/panelRecords';
import { localDate } from '../../foundation/time';
import { successRate, upcomingAutomations, workDay } from './day';
import { gauges } from './gauges';
import { goalState, goalsTitle, goalText } from './goals';
import { itemTop, riseDelay, riverItems, runText, type RiverInput } from './river';

const TODAY = '2030-03-05';
const briefing = readBriefing({ text: '# Good *morning*, `Dorin`. ' + 'x'.repeat(100) });

describe('river positions', () => {
  it.each([
    [1, [7]],
    [2, [7, 93]],
    [7, [7, 21.33, 35.67, 50, 64.33, 78.67, 93]],
  ])('%i items sit at %j percent', (n, tops) => {
    const placed = Array.from({ length: n }, (_, i) => itemTop(i, n));
    placed.forEach((top, i) => expect(top).toBeCloseTo(tops[i], 2));
  });

  it('lets cards rise one after another, the seventh and later together', () => {
    expect([0, 1, 6, 9].map(riseDelay).map((delay) => Number(delay.toFixed(2)))).toEqual([0.05, 0.13, 0.53, 0.53]);
  });
});

describe('run texts', () => {
  it.each<[string, object, string]>([
    ['over a minute', { name: 'Sync', status: 'completed', dur: 125 }, 'Succeeded in 2m 5s.'],
    ['exactly a minute', { name: 'Sync', status: 'completed', dur: 60 }, 'Succeeded in 1m 0s.'],
    ['under a minute', { name: 'Sync', status: 'completed', dur: 59 }, 'Succeeded in 59s.'],
    ['without a duration', { name: 'Sync', status: 'completed' }, 'Succeeded.'],
    ['with a duration of 0', { name: 'Sync', status: 'completed', dur: 0 }, 'Succeeded.'],
    ['failed with an error', { name: 'Sync', status: 'failed', error: 'HTTP 502' }, 'HTTP 502'],
    ['failed without an error', { name: 'Morning Briefing', status: 'failed' }, 'failed'],
    ['a briefing today', { name: 'Morning BRIEFING', status: 'completed', start: `${TODAY}T08:00` }, ` Good morning, Dorin. ${'x'.repeat(58)}…`],
    ['a briefing of another day', { name: 'briefing', status: 'completed', start: '2030-03-04T08:00', dur: 3 }, 'Succeeded in 3s.'],
    ['a monitor', { name: 'Inbox Monitor', status: 'completed', dur: 4 }, 'Ran — no alert needed.'],
    ['one still running', { name: 'Scan', status: 'running', dur: 0 }, 'Running.'],
    ['a monitor still running', { name: 'Inbox Monitor', status: 'running', dur: 4 }, 'Running.'],
    ['a briefing of today still running', { name: 'Morning briefing', status: 'running', start: `${TODAY}T08:00` }, 'Running.'],
    ['a monitor in a state of its own', { name: 'Inbox monitor', status: 'queued' }, 'Queued.'],
    ['a monitor without a status', { name: 'Inbox monitor' }, 'No status reported.'],
    ['a run with a status of the wrong kind', { name: 'Sync', status: 7, dur: 3 }, 'No status reported.'],
  ])('%s', (_case, run, text) => {
    expect(runText(readRunRecord(run), briefing, TODAY)).toBe(text);
  });

  it('tells a briefing run like any other when the Bridge holds no briefing', () => {
    expect(runText(readRunRecord({ name: 'Morning briefing', status: 'completed', start: `${TODAY}T08:00`, dur: 48 }), undefined, TODAY)).toBe(
      'Succeeded in 48s.',
    );
  });
});

describe('the day', () => {
  const run = (status: string): RunRecord => readRunRecord({ name: 'r', status, start: `${TODAY}T09:00` });

  it.each([
    [[], 100],
    [['running', 'queued'], 100],
    [['completed', 'completed', 'failed'], 67],
    [['completed', 'failed', 'failed'], 33],
    [['completed', ...Array(7).fill('failed')], 13],
    [[...Array(5).fill('completed'), 'failed', 'failed', 'failed', 'running'], 63],
    [['failed'], 0],
  ])('runs %j succeed at %i %', (statuses, rate) => {
    expect(successRate(statuses.map(run))).toBe(rate);
  });

  it('picks the two enabled automations that run next, soonest first', () => {
    const automations = [
      { id: 'a', enabled: true, next_run: '2030-03-07T08:00' },
      { id: 'b', enabled: false, next_run: '2030-03-05T09:00' },
      { id: 'c', enabled: true, next_run: '' },
      { id: 'd', enabled: true },
      { id: 'e', enabled: true, next_run: '2030-03-05T23:00' },
      { id: 'f', enabled: true, next_run: '2030-03-06T07:00' },
    ].map(readAutomation);
    expect(upcomingAutomations(automations).map((automation) => automation.id)).toEqual(['e', 'f']);
  });

  it('counts only today’s runs, oldest first, and the success of all loaded runs', () => {
    const now = new Date(2030, 2, 5, 12, 0);
    const day = workDay(
      [
        { name: 'late', status: 'failed', start: `${TODAY}T11:00` },
        { name: 'early', status: 'completed', start: `${TODAY}T07:00` },
        { name: 'yesterday', status: 'completed', start: '2030-03-04T23:59' },
      ].map(readRunRecord),
      [],
      now,
    );
    expect(day.todaysRuns.map((r) => r.name)).toEqual(['early', 'late']);
    expect([day.completedToday, day.successRate]).toEqual([1, 67]);
  });

  describe('today', () => {
    const zone = process.env.TZ;
    afterEach(() => {
      process.env.TZ = zone;
    });

    // 23:30 UTC on 5 March is the evening of the 5th in New York and the morning of the 6th in Tokyo.
    it.each([
      ['America/New_York', '2030-03-05'],
      ['Asia/Tokyo', '2030-03-06'],
    ])('is the local date in %s, as the runs write their times', (timeZone, date) => {
      process.env.TZ = timeZone;
      expect(localDate(new Date('2030-03-05T23:30:00Z'))).toBe(date);
    });
  });
});

describe('gauges', () => {
  it.each([
    [{ completedToday: 0, successRate: 100 }, 0, [2, 100, 3]],
    [{ completedToday: 3, successRate: 75 }, 2, [38, 75, 53]],
    [{ completedToday: 8, successRate: 0 }, 3, [98, 0, 78]],
    [{ completedToday: 9, successRate: 50 }, 4, [100, 50, 100]],
  ])('%j with %i awaiting fill %j', (day, awaiting, fills) => {
    const shown = gauges(day, awaiting);
    expect(shown.map((gauge) => gauge.fill)).toEqual(fills);
    expect(shown.map((gauge) => gauge.value)).toEqual([day.completedToday, day.successRate, awaiting]);
  });
});

describe('river items', () => {
  const input = (over: Partial<RiverInput>): RiverInput => ({
    todaysRuns: [],
    upcoming: [],
    briefing: undefined,
    today: TODAY,
    assistantName: 'Nova',
    formatTime,
    ...over,
  });

  it('holds only the now item at 7 % and the next automations on an empty day', () => {
    const report = readAutomation({ id: 'x', name: 'Report', schedule: 'Mondays at 09:00 sharp, always', next_run: `${TODAY}T21:05` });
    const items = riverItems(input({ upcoming: [report] }));
    expect(items.map(({ kind, time, title, sub, status, top }) => ({ kind, time, title, sub, status, top }))).toEqual([
      { kind: 'now', time: 'NOW', title: 'All quiet', sub: 'Nova is listening — say the word.', status: '● LIVE', top: 7 },
      { kind: 'next', time: '21:05', title: 'Report', sub: 'automation · Mondays at 09:00 s', status: 'SCHEDULED', top: 93 },
    ]);
  });

  it('shows the last 4 of today’s runs, then now, then what comes next', () => {
    const statuses = ['completed', 'completed', 'failed', 'running', undefined];
    const runs = ['06:00', '07:00', '08:00', '09:00', '10:00'].map((time, i) =>
      readRunRecord({ name: `run ${i}`, status: statuses[i], start: `${TODAY}T${time}:00` }),
    );
    const upcoming = [
      { id: 'later', name: 'Later', next_run: `${TODAY}T22:00` },
      { id: 'tomorrow', name: 'Tomorrow', next_run: '2030-03-06T08:00' },
    ].map(readAutomation);
    const items = riverItems(input({ todaysRuns: runs, upcoming }));
    expect(items.map((item) => [item.time, item.title, item.status, item.failed])).toEqual([
      ['07:00', 'run 1', 'COMPLETED ✓', false],
      ['08:00', 'run 2', 'FAILED', true],
      ['09:00', 'run 3', 'RUNNING', false],
      ['10:00', 'run 4', 'NO STATUS', false],
      ['NOW', 'All quiet', '● LIVE', false],
      ['22:00', 'Later', 'SCHEDULED', false],
      ['Mar 6 08:00', 'Tomorrow', 'SCHEDULED', false],
    ]);
  });
});

describe('goals', () => {
  it.each([
    [{ goal: 'Ship', status: 'active', turns_used: 6, max_turns: 20 }, '● running · turn 6/20'],
    [{ goal: 'Ship', status: 'active', turns_used: 0, max_turns: 20 }, '● running · turn 0/20'],
    [{ goal: 'Ship', status: 'active' }, '● running'],
    [{ goal: 'Ship', status: 'paused', turns_used: 3, max_turns: 10 }, '⏸ paused · turn 3/10'],
    [{ goal: 'Ship', status: 'waiting' }, '⏸ paused'],
  ])('%j reads %s', (goal, state) => {
    expect(goalState(readGoal(goal))).toBe(state);
  });

  it('titles the box with the active count only when there are goals, and cuts a goal at 80 characters', () => {
    expect(goalsTitle([])).toBe('◎ GOALS');
    expect(goalsTitle([{ status: 'active' }, { status: 'paused' }, { status: 'active' }].map(readGoal))).toBe('◎ GOALS · 2 ACTIVE');
    expect(goalText(readGoal({ goal: `${'g'.repeat(80)}cut` }))).toBe(`◎ ${'g'.repeat(80)}`);
  });
});
