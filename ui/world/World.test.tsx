import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { cleanup, render } from '@testing-library/preact';
import { BUILT_IN_SPECIALISTS } from './catalog';
import type { WorldInputs } from './scene';
import { World, type WorldProps } from './World';

const built = vi.hoisted(() => ({
  build: vi.fn(),
  dispose: vi.fn(),
  handOver: vi.fn(() => ({ context: 'kept' })),
  wake: vi.fn(),
}));
vi.mock('./scene', () => ({
  buildWorld: built.build.mockImplementation(() => ({ isContextLost: () => false, wake: built.wake, dispose: built.dispose, handOver: built.handOver })),
}));

// The world starts once its container is laid out; this DOM lays nothing out.
beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(1280);
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(820);
});

afterEach(() => {
  vi.restoreAllMocks();
  cleanup();
  built.build.mockClear();
  built.dispose.mockClear();
  built.handOver.mockClear();
  built.wake.mockClear();
});

const props: WorldProps = {
  kestoState: 'idle',
  assistantName: 'Nova',
  team: BUILT_IN_SPECIALISTS,
  active: new Set(),
  detailed: true,
  onFocus: () => {},
  sampleLevel: () => 0,
};

it('replaces its inputs between frames without rebuilding', () => {
  const view = render(<World {...props} />);
  expect(built.build).toHaveBeenCalledTimes(1);
  const inputs = built.build.mock.calls[0][3] as { current: WorldInputs };
  const onFocus = vi.fn();
  view.rerender(
    <World {...props} kestoState="thinking" active={new Set(['financien'])} openSpecialist="legal" detailed={false} onFocus={onFocus} />,
  );
  expect(built.build).toHaveBeenCalledTimes(1);
  expect(inputs.current).toMatchObject({ state: 'thinking', openSpecialist: 'legal', detailed: false, onFocus });
  // The canvas says in words what the orb shows.
  expect(view.getByRole('img').getAttribute('aria-label')).toBe('Nova is thinking');
  expect(inputs.current.active.has('financien')).toBe(true);
});

it('wakes an idling world when what it shows changes, not on every render', () => {
  const view = render(<World {...props} />);
  built.wake.mockClear();
  view.rerender(<World {...props} onFocus={() => {}} sampleLevel={() => 0} />);
  expect(built.wake).not.toHaveBeenCalled();
  const changes: Partial<WorldProps>[] = [
    { kestoState: 'listening' },
    { active: new Set(['legal']) },
    { openSpecialist: 'legal' },
    { detailed: false },
  ];
  for (const change of changes) {
    view.rerender(<World {...props} {...change} />);
    expect(built.wake, JSON.stringify(change)).toHaveBeenCalledTimes(1);
    view.rerender(<World {...props} />);
    built.wake.mockClear();
  }
});

it('rebuilds when the id sequence changes, and only then', () => {
  const view = render(<World {...props} />);
  const renamed = BUILT_IN_SPECIALISTS.map((s) => ({ ...s, name: `${s.name}!` }));
  view.rerender(<World {...props} team={renamed} />);
  expect(built.build).toHaveBeenCalledTimes(1);
  const extra = [...renamed, { id: 'seo', name: 'SEO', desc: '', hue: 150, custom: true }];
  view.rerender(<World {...props} team={extra} />);
  expect(built.dispose).not.toHaveBeenCalled();
  expect(built.build).toHaveBeenCalledTimes(2);
  expect(built.build.mock.calls[1][2]).toBe(extra);
  expect(built.build.mock.calls[1][5]).toEqual({ context: 'kept' });
  view.rerender(<World {...props} team={[...extra]} />);
  view.rerender(<World {...props} team={extra.slice(0, 10)} />);
  expect(built.build).toHaveBeenCalledTimes(3);
});

it('releases the world when unmounted', () => {
  const view = render(<World {...props} />);
  view.unmount();
  expect(built.dispose).toHaveBeenCalledTimes(1);
  expect(view.container.querySelector('.wlabels')).toBeNull();
});
