import { describe, expect, it, vi } from 'vitest';
import { BUILT_IN_SPECIALISTS } from './catalog';
import { readCustomSpecialist, type CustomSpecialist } from '../services/records';
import { createTeam, toCustomSpecialists, type TeamDeps } from './customSpecialists';

const entries = [
  { id: 'seo', name: 'SEO', desc: 'Search.', palette: ['#112233', '#000000'] },
  { id: 'hr', name: 'HR', desc: 'People.' },
  { id: 'odd', name: 'Odd', palette: ['#ffffff'] },
].map(readCustomSpecialist);

function team(overrides: Partial<TeamDeps> = {}) {
  const deps: TeamDeps = {
    fetchCustom: vi.fn(async () => entries),
    deleteCustom: vi.fn(async () => {}),
    confirm: vi.fn(async () => true),
    reportStatus: vi.fn(),
    ...overrides,
  };
  return { deps, team: createTeam(deps) };
}

const signal = () => new AbortController().signal;
const ids = (list: readonly { id: string }[]) => list.map((s) => s.id);

describe('custom specialists', () => {
  it('take their hue from their place in the Bridge list and keep a usable palette', () => {
    expect(toCustomSpecialists(entries)).toEqual([
      { id: 'seo', name: 'SEO', desc: 'Search.', hue: 150, custom: true, palette: ['#112233', '#000000'] },
      { id: 'hr', name: 'HR', desc: 'People.', hue: 157, custom: true },
      { id: 'odd', name: 'Odd', desc: '', hue: 164, custom: true },
    ]);
  });

  it.each([
    ['a colour that is no colour', ['nonsense', '#0e2a1a']],
    ['a hex colour with a stray digit', ['#12345', '#0e2a1a']],
    ['a shadow that is no colour', ['#7fe3a7', 'url(x)']],
    ['an empty colour', ['', '']],
  ])('fall back to the hue, quietly, with %s', (_case, palette) => {
    const warn = vi.spyOn(console, 'warn');
    const error = vi.spyOn(console, 'error');
    const [specialist] = toCustomSpecialists([readCustomSpecialist({ id: 'x', name: 'X', palette })]);
    expect(specialist).toEqual({ id: 'x', name: 'X', desc: '', hue: 150, custom: true });
    expect([...warn.mock.calls, ...error.mock.calls]).toEqual([]);
    warn.mockRestore();
    error.mockRestore();
  });

  it('follow the built-in catalog in the team list after a load', async () => {
    const { team: t } = team();
    expect(t.snapshot()).toBe(BUILT_IN_SPECIALISTS);
    await t.load(signal());
    expect(ids(t.snapshot())).toEqual([...ids(BUILT_IN_SPECIALISTS), 'seo', 'hr', 'odd']);
  });

  it('keep the previous list when a load fails', async () => {
    const fetchCustom = vi.fn().mockResolvedValueOnce(entries).mockRejectedValueOnce(new Error('specialists failed (500)'));
    const { team: t } = team({ fetchCustom });
    await t.load(signal());
    const before = t.snapshot();
    await t.load(signal());
    expect(t.snapshot()).toBe(before);
  });

  it('ignore an answer overtaken by a newer load', async () => {
    let answerFirst!: (list: CustomSpecialist[]) => void;
    const fetchCustom = vi
      .fn()
      .mockReturnValueOnce(new Promise((resolve) => (answerFirst = resolve)))
      .mockResolvedValueOnce([entries[1]]);
    const { team: t } = team({ fetchCustom });
    const first = t.load(signal());
    await t.load(signal());
    answerFirst(entries);
    await first;
    expect(ids(t.snapshot()).slice(10)).toEqual(['hr']);
  });
});

describe('removing a custom specialist', () => {
  it('asks first and drops the record once the Bridge deleted it', async () => {
    const { deps, team: t } = team();
    await t.load(signal());
    await t.remove('hr', 'HR');
    expect(deps.confirm).toHaveBeenCalledWith("Remove specialist 'HR'?", {
      body: 'Its generated skill is deleted too.',
      ok: 'Remove',
      danger: true,
    });
    expect(deps.deleteCustom).toHaveBeenCalledWith('hr', expect.any(AbortSignal));
    expect(ids(t.snapshot()).slice(10)).toEqual(['seo', 'odd']);
  });

  it('does nothing when the user declines', async () => {
    const { deps, team: t } = team({ confirm: vi.fn(async () => false) });
    await t.load(signal());
    const before = t.snapshot();
    await t.remove('hr', 'HR');
    expect(deps.deleteCustom).not.toHaveBeenCalled();
    expect(t.snapshot()).toBe(before);
  });

  it('uses the app confirm dialog, which refuses while no dialog host is shown', async () => {
    const { deps, team: t } = team({ confirm: undefined });
    await t.remove('hr', 'HR');
    expect(deps.deleteCustom).not.toHaveBeenCalled();
  });

  it('reports the Bridge error in the status line and keeps the list', async () => {
    const { deps, team: t } = team({ deleteCustom: vi.fn().mockRejectedValue(new Error('delete failed (404)')) });
    await t.load(signal());
    const before = t.snapshot();
    await t.remove('hr', 'HR');
    expect(deps.reportStatus).toHaveBeenCalledWith('delete failed (404)');
    expect(t.snapshot()).toBe(before);
  });
});
