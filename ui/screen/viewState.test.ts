import { describe, expect, it, vi } from 'vitest';
import { createMainView, isWorldBare } from './viewState';

function view(detailed = true) {
  const persistDetailed = vi.fn();
  const main = createMainView({ detailed, connectionSheetOpen: false }, { persistDetailed, canOpen: (id) => id !== 'legal' });
  return { main, persistDetailed };
}

describe('main view', () => {
  it('Focus toggles a specialist, closes the panel, empties the draft, and ignores dim ones', () => {
    const { main } = view();
    main.toggleRailPanel('work');
    main.setSpecialistDraft('half typed');
    main.focus('financien');
    expect(main.snapshot()).toMatchObject({ openSpecialist: 'financien', openPanel: null, specialistDraft: '' });
    main.focus('legal');
    expect(main.snapshot().openSpecialist).toBe('financien');
    main.focus('financien');
    expect(main.snapshot().openSpecialist).toBeNull();
  });

  it('a rail panel closes the specialist, settings leaves it open', () => {
    const { main } = view();
    main.focus('financien');
    main.toggleSettings();
    expect(main.snapshot()).toMatchObject({ openSpecialist: 'financien', openPanel: 'settings' });
    main.toggleRailPanel('team');
    expect(main.snapshot()).toMatchObject({ openSpecialist: null, openPanel: 'team' });
    main.toggleRailPanel('team');
    expect(main.snapshot().openPanel).toBeNull();
  });

  it('the "Awaiting you" cell keeps an open inbox open, on the channel it is given', () => {
    const { main } = view();
    main.openInbox('ann@example.com');
    main.openInbox('telegram');
    expect(main.snapshot()).toMatchObject({ openPanel: 'inbox', inboxChannel: 'telegram' });
  });

  it('a mission asked for again is a new request, even for the same mission', () => {
    const { main } = view();
    main.focus('financien');
    main.openMission('m1');
    const first = main.snapshot().missionShown;
    expect(main.snapshot()).toMatchObject({ openPanel: 'operator', openSpecialist: null, missionShown: { id: 'm1' } });
    main.openMission('m1');
    expect(main.snapshot().missionShown).toEqual(first);
    expect(main.snapshot().missionShown).not.toBe(first);
  });

  it('Escape closes the topmost layer only, one press at a time, and talk mode last', () => {
    const { main } = view();
    main.toggleTalkMode();
    main.focus('financien');
    main.toggleSettings();
    main.openChat();
    main.setAddSourceOpen(true);
    const shown = () => {
      const { addSourceOpen, chatOpen, openPanel, openSpecialist, talkMode } = main.snapshot();
      return { addSourceOpen, chatOpen, openPanel, openSpecialist, talkMode };
    };
    const steps = [shown()];
    for (let press = 0; press < 5; press++) {
      main.escape();
      steps.push(shown());
    }
    expect(steps).toEqual([
      { addSourceOpen: true, chatOpen: true, openPanel: 'settings', openSpecialist: 'financien', talkMode: true },
      { addSourceOpen: false, chatOpen: true, openPanel: 'settings', openSpecialist: 'financien', talkMode: true },
      { addSourceOpen: false, chatOpen: false, openPanel: 'settings', openSpecialist: 'financien', talkMode: true },
      { addSourceOpen: false, chatOpen: false, openPanel: null, openSpecialist: 'financien', talkMode: true },
      { addSourceOpen: false, chatOpen: false, openPanel: null, openSpecialist: null, talkMode: true },
      { addSourceOpen: false, chatOpen: false, openPanel: null, openSpecialist: null, talkMode: false },
    ]);
  });

  it('stores every change of the view mode', () => {
    const { main, persistDetailed } = view(false);
    main.toggleDetailed();
    main.toggleDetailed();
    expect(persistDetailed.mock.calls).toEqual([[false], [true], [false]]);
  });

  it('steps the team zoom by tenths between 60 % and 140 %', () => {
    const { main } = view();
    const seen = [];
    for (let i = 0; i < 6; i++) {
      main.zoomTeam(-0.1);
      seen.push(main.snapshot().teamZoom);
    }
    expect(seen).toEqual([0.9, 0.8, 0.7, 0.6, 0.6, 0.6]);
    for (let i = 0; i < 10; i++) main.zoomTeam(0.1);
    expect(main.snapshot().teamZoom).toBe(1.4);
  });

  it.each([
    ['nothing open', {}, true],
    ['the chat layer', { chatOpen: true }, false],
    ['onboarding', { onboardingStep: 2 }, false],
    ['the connection sheet', { connectionSheetOpen: true }, false],
    ['the add-source form', { addSourceOpen: true }, false],
    ['a panel', { openPanel: 'inbox' as const }, false],
  ])('the world is bare with %s: %s', (_case, patch, bare) => {
    const { main } = view();
    expect(isWorldBare({ ...main.snapshot(), ...patch })).toBe(bare);
  });
});
