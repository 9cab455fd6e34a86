import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { fakeBridge, settings } from '../fakeServices';
import type { MissionRunner } from '../runner';
import { createMissionStore } from '../store';
import type { Mission } from '../vocabulary';
import type { WaitingApprovals } from '../../conversation/approvals';
import { MissionPanel } from './MissionPanel';
import { LINES_PER_BLOCK } from './textBlocks';
import { notices } from '../../foundation/notices/noticeService';

afterEach(cleanup);

const mission = (id: string, status: Mission['status'], patch: Partial<Mission> = {}): Mission => ({
  id,
  created: '2026-12-14T09:00:00',
  brief: `Brief of ${id}`,
  business: 'Tandeo',
  title: `Mission ${id}`,
  status,
  phase: status === 'done' ? 'done' : 'build',
  roles: {},
  log: [],
  deliverable: status === 'done' ? 'one  two\nthree' : '',
  summary: '',
  error: status === 'failed' ? 'Builder failed: Core 500' : null,
  ...patch,
});

function showPanel(
  options: { coreReachable?: boolean; running?: string[]; approvals?: WaitingApprovals; shown?: { id: string } } = {},
) {
  const bridge = fakeBridge();
  bridge.listed = [mission('run', 'working'), mission('stop', 'interrupted'), mission('fail', 'failed'), mission('done', 'done')];
  const store = createMissionStore({ bridge, lifetime: new AbortController().signal });
  const runner = {
    startMission: vi.fn(async () => mission('new', 'planning')),
    resumeMission: vi.fn(),
    reviseMission: vi.fn(),
    stopMission: vi.fn(async () => undefined),
  };
  const confirm = vi.fn(async () => true);
  const answerApproval = vi.fn();
  render(
    <MissionPanel
      store={store}
      runner={runner as unknown as MissionRunner}
      handlers={{ onApproval: vi.fn(), onTool: vi.fn(), onRunEnded: vi.fn() }}
      settings={settings}
      coreReachable={options.coreReachable ?? true}
      approvals={options.approvals ?? []}
      answerApproval={answerApproval}
      confirm={confirm}
      shown={options.shown}
      onClose={vi.fn()}
    />,
  );
  for (const id of options.running ?? []) store.setRunning(id, true);
  return { runner, confirm, bridge, store, answerApproval };
}

const button = (name: string | RegExp) => screen.queryByRole('button', { name });
/** Picks the mission from the side column's list (the board shows it too). */
const open = async (title: string) =>
  fireEvent.click((await screen.findAllByRole('button', { name: new RegExp(`^${title}`) })).at(-1)!);

describe('mission control panel', () => {
  it('launches nothing without the Core, by button or by Cmd+Enter', async () => {
    const { runner } = showPanel({ coreReachable: false });
    const brief = screen.getByPlaceholderText('Connect to the Core first') as HTMLTextAreaElement;
    expect(brief.disabled).toBe(true);
    fireEvent.click(await screen.findByRole('button', { name: /20 leads/ }));
    expect((button(/Launch mission/) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.keyDown(brief, { key: 'Enter', metaKey: true });
    expect(runner.startMission).not.toHaveBeenCalled();
  });

  it('launches a quick brief with Ctrl+Enter and selects the new mission', async () => {
    const { runner } = showPanel();
    fireEvent.click(await screen.findByRole('button', { name: /Landing-page spec/ }));
    fireEvent.keyDown(screen.getByRole('textbox'), { key: 'Enter', ctrlKey: true });
    await waitFor(() => expect(runner.startMission).toHaveBeenCalledWith(settings, expect.stringMatching(/^Write a complete landing-page spec/), 'Kestora OS', expect.anything()));
  });

  it.each<[string, string[], string[], boolean]>([
    ['Mission run', ['run'], ['■ Stop'], false],
    ['Mission stop', [], ['▶ Resume'], true],
    ['Mission fail', [], ['▶ Retry'], true],
    ['Mission done', [], [], true],
  ])('%s (running: %j) offers exactly %j', async (title, running, offered, deletable) => {
    showPanel({ running });
    await open(title);
    for (const name of ['■ Stop', '▶ Resume', '▶ Retry']) expect(!!button(name)).toBe(offered.includes(name));
    expect(!!screen.queryByPlaceholderText(/Ask for a revision/)).toBe(title === 'Mission done');
    expect(!!button(`Delete ${title}`)).toBe(deletable);
  });

  it('counts a deliverable of three words and revises a done mission', async () => {
    const { runner } = showPanel();
    expect(await screen.findByText('3 WORDS')).toBeTruthy();
    await open('Mission done');
    const revision = screen.getByPlaceholderText(/Ask for a revision/);
    expect((button('Revise') as HTMLButtonElement).disabled).toBe(true);
    fireEvent.input(revision, { target: { value: 'shorter' } });
    fireEvent.keyDown(revision, { key: 'Enter' });
    expect(runner.reviseMission).toHaveBeenCalledWith(settings, 'done', 'shorter', expect.anything());
    expect((revision as HTMLInputElement).value).toBe('');
  });

  it("streams the builder's text into the deliverable, a piece changing only the last lines, not all before", async () => {
    const { store } = showPanel({ running: ['run'] });
    await open('Mission run');
    store.openStep('run', 'builder');
    const streamed = Array.from({ length: 100 }, (_, i) => `Line ${i + 1} of the report.\n`).join('');
    store.appendLive('run', 'builder', streamed);
    const deliverable = await waitFor(() => {
      const shown = document.querySelector('.mc-deliverable');
      expect(shown?.textContent).toBe(streamed);
      return shown!;
    });
    const changes: MutationRecord[] = [];
    const observer = new MutationObserver((records) => changes.push(...records));
    observer.observe(deliverable, { subtree: true, childList: true, characterData: true });

    for (const piece of ['Line 101', ' ends here.\n', 'Line 102']) store.appendLive('run', 'builder', piece);
    const whole = `${streamed}Line 101 ends here.\nLine 102`;
    await waitFor(() => expect(deliverable.textContent).toBe(whole));
    changes.push(...observer.takeRecords());
    observer.disconnect();
    const rewritten = changes
      .flatMap((change) => (change.type === 'characterData' ? [change.target.textContent] : [...change.addedNodes].map((node) => node.textContent)))
      .join('');
    expect(whole.endsWith(rewritten)).toBe(true);
    expect(rewritten.split('\n').length).toBeLessThanOrEqual(LINES_PER_BLOCK + 2);
  });

  it("shows a step's waiting approval on its node, with the description and the answer buttons", async () => {
    const asked = (id: string, runId: string, description: string) => ({ id, runId, description, choices: ['once', 'deny'], answering: false });
    const { store, answerApproval } = showPanel({
      running: ['run'],
      approvals: [asked('a1', 'chat-run', 'Send the mail to Ann?'), asked('a2', 'core-7', 'Upload the update to the shared Drive?')],
    });
    store.openStep('run', 'builder');
    store.setStepRun('run', 'builder', 'core-7');
    store.openStep('run', 'reviewer');
    store.setStepRun('run', 'reviewer', 'core-8');
    await open('Mission run');

    const node = await screen.findByRole('button', { name: /^Builder\s*BUILD/ });
    expect(node.querySelector('.mc-node-body')?.textContent).toBe('waiting for your approval');
    expect(screen.getByRole('button', { name: /^Reviewer\s*REVIEW/ }).querySelector('.mc-node-body')?.textContent).not.toBe('waiting for your approval');
    const approval = screen.getByRole('group', { name: 'BUILD approval' });
    expect(approval.textContent).toBe('BuilderBUILDwaiting for your approvalUpload the update to the shared Drive?ApproveDeny');
    expect(screen.queryByText('Send the mail to Ann?')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Approve' }));
    expect(answerApproval).toHaveBeenCalledWith('a2', 'once');

    store.closeStep('run', 'builder');
    await waitFor(() => expect(screen.queryByRole('group', { name: 'BUILD approval' })).toBeNull());
  });

  it.each<[string, (panel: ReturnType<typeof showPanel>) => Promise<void>, string]>([
    [
      'a launch refused',
      async ({ runner }) => {
        runner.startMission.mockRejectedValueOnce(new Error('Creating mission failed (500)'));
        fireEvent.click(await screen.findByRole('button', { name: /20 leads/ }));
        fireEvent.click(button(/Launch mission/)!);
      },
      '✗ Creating mission failed (500)',
    ],
    [
      'a deletion refused',
      async ({ bridge }) => {
        bridge.deleteMission.mockRejectedValueOnce(new Error('Deleting mission failed (404)'));
        await open('Mission stop');
        fireEvent.click(button('Delete Mission stop')!);
      },
      'Deleting mission failed (404)',
    ],
  ])('%s is said in the panel and on the main screen\'s notice line', async (_case, act, said) => {
    notices.dismiss();
    await act(showPanel());
    expect(await screen.findByText(said)).toBeTruthy();
    expect(notices.current()?.text).toBe(said);
  });

  it('opens on the mission it is asked to show', async () => {
    showPanel({ shown: { id: 'fail' } });
    await waitFor(() => expect(document.querySelector('.mc-list-row.selected')?.textContent).toContain('Mission fail'));
    expect(screen.queryByText('New mission')).toBeNull();
  });

  it('returns to the composer when the selected mission is deleted', async () => {
    const { bridge } = showPanel();
    await open('Mission stop');
    fireEvent.click(button('Delete Mission stop')!);
    await waitFor(() => expect(bridge.deleteMission).toHaveBeenCalled());
    expect(await screen.findByText('New mission')).toBeTruthy();
    await waitFor(() => expect(screen.queryAllByRole('button', { name: /^Mission stop/ })).toHaveLength(0));
  });
});
