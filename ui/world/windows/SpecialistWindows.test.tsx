import { act, cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createStackingCounter, type StackingCounter } from '../../foundation/stacking';
import { BUILT_IN_SPECIALISTS, type Specialist } from '../catalog';
import { readAutomation } from '../../services/records';
import { AUTOMATIONS, STATE, stateOf } from './fixture';
import {
  SpecialistWindows,
  type SpecialistWindowsActions,
  type SpecialistWindowsData,
  type SpecialistWindowsProps,
} from './SpecialistWindows';

const byId = (id: string) => BUILT_IN_SPECIALISTS.find((specialist) => specialist.id === id)!;

const data = (patch: Partial<SpecialistWindowsData> = {}): SpecialistWindowsData => ({
  team: BUILT_IN_SPECIALISTS,
  state: STATE,
  automations: AUTOMATIONS,
  approvals: [],
  activeSpecialists: new Set(),
  appConfig: null,
  awaiting: 0,
  history: [],
  liveReply: '',
  assistantName: 'Nova',
  connected: true,
  draft: '',
  ...patch,
});

const actions = (): SpecialistWindowsActions => ({
  closeAll: vi.fn(),
  quickAction: vi.fn(),
  send: vi.fn(),
  answerApproval: vi.fn(),
  runAutomation: vi.fn(),
  switchAutomation: vi.fn(),
  setDraft: vi.fn(),
  openAddSource: vi.fn(),
});

let stacking: StackingCounter;

function show(specialist: Specialist, patch: Partial<SpecialistWindowsProps> = {}) {
  const props: SpecialistWindowsProps = {
    specialist,
    data: data(),
    actions: actions(),
    stacking,
    formatTime: (text) => text.slice(11, 16),
    ...patch,
  };
  return { props, ...render(<SpecialistWindows {...props} />) };
}

const windows = () => [...document.querySelectorAll<HTMLElement>('.fwin')];
const windowNamed = (title: string) => screen.getByRole('region', { name: title });
const layers = () => windows().map((w) => Number(w.style.zIndex));
const resizeTo = (width: number, height: number) =>
  act(() => {
    Object.assign(window, { innerWidth: width, innerHeight: height });
    window.dispatchEvent(new Event('resize'));
  });

beforeEach(() => {
  stacking = createStackingCounter();
  resizeTo(1440, 900);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('floating windows', () => {
  it('stack from 42 in creation order, come to the front when pressed, and enter 20 ms after their delay', () => {
    vi.useFakeTimers();
    const { rerender, props } = show(byId('financien'));
    expect(layers()).toEqual([42, 43, 44, 45]);
    expect(windows().map((w) => w.className)).toEqual(['fwin fromT', 'fwin fromR', 'fwin fromL', 'fwin fromR']);
    act(() => void vi.advanceTimersByTime(20));
    expect(windows().map((w) => w.classList.contains('in'))).toEqual([true, false, false, false]);
    act(() => void vi.advanceTimersByTime(199));
    expect(windows().map((w) => w.classList.contains('in'))).toEqual([true, true, true, false]);
    act(() => void vi.advanceTimersByTime(1));
    expect(windows().every((w) => w.classList.contains('in'))).toBe(true);

    fireEvent.pointerDown(windowNamed('Revenue sources').querySelector('.fw-section')!);
    expect(layers()).toEqual([42, 46, 44, 45]);

    // Another specialist: new windows, the count goes on, the entrances play again.
    rerender(<SpecialistWindows {...props} specialist={byId('chief-of-staff')} />);
    expect(layers()).toEqual([47, 48, 49]);
    expect(windows().some((w) => w.classList.contains('in'))).toBe(false);
  });

  it('moves by the title bar with the pointer anywhere, keeps the place across redraws, never off the screen', () => {
    const { rerender, props } = show(byId('financien'));
    const overview = windowNamed('Finance · overview');
    const bar = overview.querySelector('.fwin-bar')!;
    const place = (w: HTMLElement) => [w.style.left, w.style.top, w.style.width];
    const drag = (from: [number, number], to: [number, number]) => {
      fireEvent.pointerDown(bar, { button: 0, clientX: from[0], clientY: from[1] });
      fireEvent.pointerMove(window, { clientX: to[0], clientY: to[1] });
      fireEvent.pointerUp(window, { clientX: to[0], clientY: to[1] });
    };
    fireEvent.pointerDown(bar, { button: 0, clientX: 150, clientY: 120 });
    expect(bar.classList.contains('dragging')).toBe(true);
    fireEvent.pointerMove(window, { clientX: 350, clientY: 170 });
    fireEvent.pointerUp(window, { clientX: 350, clientY: 170 });
    fireEvent.pointerMove(window, { clientX: 10, clientY: 10 });
    expect(place(overview)).toEqual(['296px', '158px', '620px']);
    expect(bar.classList.contains('dragging')).toBe(false);

    // A press on the close button is no drag.
    fireEvent.pointerDown(overview.querySelector('.fwin-close')!, { button: 0, clientX: 0, clientY: 0 });
    fireEvent.pointerMove(window, { clientX: 300, clientY: 300 });
    expect(overview.style.left).toBe('296px');

    // A smaller window: the dragged one stays, the others take their places fitted to it.
    resizeTo(1000, 700);
    rerender(<SpecialistWindows {...props} data={data({ liveReply: 'typing' })} />);
    expect(place(overview)).toEqual(['296px', '158px', '510px']);
    const chat = windowNamed('Chat · Finance');
    expect([chat.style.top, chat.style.height]).toEqual(['396px', '220px']);

    // Dragged past the edge, it stops at the edge.
    drag([400, 170], [5000, -500]);
    expect(place(overview)).toEqual(['490px', '0px', '510px']);

    // Closed and opened again, the arrangement starts from its places.
    rerender(<></>);
    rerender(<SpecialistWindows {...props} />);
    expect(windowNamed('Finance · overview').style.left).toBe('96px');
  });

  it('closes the whole arrangement from any window', () => {
    const { props } = show(byId('communicatie'));
    fireEvent.click(windowNamed('Calendar').querySelector('.fwin-close')!);
    expect(props.actions.closeAll).toHaveBeenCalledOnce();
  });
});

describe('window contents', () => {
  const growth: Specialist = { id: 'g', name: 'Growth', hue: 150, desc: '', custom: true };
  const openable = [...BUILT_IN_SPECIALISTS.filter((specialist) => !specialist.dim), growth];
  const odd = stateOf({
    tandeo: { today: { current: { stars_eur_estimate: 1e308, stars: -3 } }, week: { change_pct: { stars: 1e300 } } },
    trend: [null, { eur: 5 }],
    mail: [null, { account: '', unread: 1e20, items: [null, { from: '<>', subject: '' }] }],
    calendar: [{ start: 'soon', summary: 'x'.repeat(500) }],
    briefing: { text: '', modified: '' },
    sources: [{ id: 'db', name: '', type: '', status: '', detail: '' }],
  });

  it.each([
    ['no state yet', null],
    ['an empty state', stateOf({})],
    ['odd members', odd],
  ])('draws every arrangement from %s', (_, state) => {
    const automations = [{ id: 'a', name: '', schedule: '', enabled: true, next_run: 'never' }].map(readAutomation);
    for (const specialist of openable) {
      show(specialist, { data: data({ state, automations }) });
      expect(windows().length, specialist.id).toBeGreaterThan(1);
      cleanup();
    }
  });

  it('shows Bridge texts as text and offers the approval with the choices it has', () => {
    const approval = { id: 'a1', runId: 'r1', description: '<i>Pay</i> the agencies', choices: ['once', 'deny'], answering: false };
    const state = stateOf({ alerts: [{ tone: 'bad', text: '<img src=x onerror=alert(1)>' }] });
    const { props } = show(byId('ops-tandeo'), { data: data({ state, approvals: [approval] }) });
    const today = windowNamed('Today · Tandeo');
    expect(today.querySelector('.fwin-body img, .fwin-body i')).toBeNull();
    expect(today.textContent).toContain('Attention — <img src=x onerror=alert(1)>');
    expect(today.querySelector('.fw-approval b')!.textContent).toBe('<i>Pay</i> the agencies');
    expect([...today.querySelectorAll('.fw-approval button')].map((b) => b.textContent)).toEqual(['Approve', 'No']);
    fireEvent.click(screen.getByText('No'));
    expect(props.actions.answerApproval).toHaveBeenCalledWith('a1', 'deny');
  });

  it('runs, pauses and resumes automations, and sends quick actions by their prompt', () => {
    const { props } = show(byId('ochtendbriefing'));
    const actionsWindow = windowNamed('Actions');
    const row = actionsWindow.querySelector('.fw-auto')!;
    expect(row.textContent).toContain('Morning Briefing');
    fireEvent.click(screen.getByTitle('Run now'));
    fireEvent.click(screen.getByRole('switch', { name: 'Pause' }));
    expect(props.actions.runAutomation).toHaveBeenCalledWith(AUTOMATIONS[1]);
    expect(props.actions.switchAutomation).toHaveBeenCalledWith(AUTOMATIONS[1]);
    fireEvent.click(screen.getByText('Read the latest aloud'));
    expect(props.actions.quickAction).toHaveBeenCalledWith('Read the latest morning briefing aloud.');
    expect(windowNamed('Latest briefing').querySelector('.fw-briefing')!.textContent).toBe(' Good morning\nRevenue up 3%.');
  });

  it('lets a custom specialist send its prompts addressed to it, and opens the add-source form for Plumora', () => {
    const growth: Specialist = { id: 'g', name: 'Growth', hue: 150, desc: 'Line one\nLine two', custom: true };
    const custom = show(growth);
    expect(custom.container.querySelector('.fw-desc')!.textContent).toBe('Line one\nLine two');
    fireEvent.click(screen.getByText('What changed since yesterday?'));
    expect(custom.props.actions.quickAction).toHaveBeenCalledWith(
      '[To the Growth specialist] What changed since yesterday in your area?',
    );
    cleanup();

    const plumora = show(byId('ops-plumora'), { data: data({ state: null }) });
    fireEvent.click(screen.getByText('+ Add source'));
    expect(plumora.props.actions.openAddSource).toHaveBeenCalledOnce();
    expect(screen.getByText(/Nova creates a secure read-only role/)).toBeTruthy();
  });
});

describe('specialist chat', () => {
  const history = Array.from({ length: 8 }, (_, i) => ({
    role: i % 2 ? ('assistant' as const) : ('user' as const),
    content: `entry ${i}`,
  }));

  it('shows the last six entries and the live reply, or the example when nothing was said', () => {
    show(byId('financien'), { data: data({ history, liveReply: 'streaming' }) });
    const chat = windowNamed('Chat · Finance');
    expect([...chat.querySelectorAll('.bubble')].map((b) => b.textContent)).toEqual([
      'entry 2',
      'Novaentry 3',
      'entry 4',
      'Novaentry 5',
      'entry 6',
      'Novaentry 7',
      'Novastreaming',
    ]);
    cleanup();
    show(byId('chief-of-staff'));
    expect(windowNamed('Chat · Chief of Staff').querySelector('.bubble.muted')!.textContent).toBe(
      'Ask Chief of Staff anything — e.g. "What matters most right now?"',
    );
  });

  it('sends the trimmed draft addressed to the specialist and empties the draft', () => {
    const { props } = show(byId('financien'), { data: data({ draft: '  any late payouts? ' }) });
    const input = screen.getByPlaceholderText('Ask Finance anything…');
    fireEvent.input(input, { target: { value: 'x' } });
    expect(props.actions.setDraft).toHaveBeenCalledWith('x');
    fireEvent.submit(input.closest('form')!);
    expect(props.actions.setDraft).toHaveBeenLastCalledWith('');
    expect(props.actions.send).toHaveBeenCalledWith('[To the Finance specialist] any late payouts?');
  });

  it('is closed while the Core is not connected, and sends no blank draft', () => {
    const { props } = show(byId('financien'), { data: data({ connected: false, draft: 'hello' }) });
    const input = screen.getByPlaceholderText<HTMLInputElement>('Connect to the Core first');
    expect(input.disabled).toBe(true);
    expect(screen.getByRole<HTMLButtonElement>('button', { name: 'Send' }).disabled).toBe(true);
    fireEvent.submit(input.closest('form')!);
    cleanup();
    const blank = show(byId('financien'), { data: data({ draft: '   ' }) });
    fireEvent.submit(screen.getByPlaceholderText('Ask Finance anything…').closest('form')!);
    expect([props.actions.send, blank.props.actions.send].map((send) => vi.mocked(send).mock.calls.length)).toEqual([0, 0]);
  });
});
