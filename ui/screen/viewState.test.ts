import { describe, expect, it, vi } from 'vitest';
import { isTypingTarget, keyCommand, type KeyPress } from './keys';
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

  it('Escape turns talk mode off and closes the chat, the panel and the specialist', () => {
    const { main } = view();
    main.toggleTalkMode();
    main.openChat();
    main.focus('financien');
    main.escape();
    expect(main.snapshot()).toMatchObject({ talkMode: false, chatOpen: false, openSpecialist: null, openPanel: null });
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

describe('keys', () => {
  const press = (patch: Partial<KeyPress>): KeyPress => ({ key: '', code: '', metaKey: false, ctrlKey: false, repeat: false, ...patch });
  it.each([
    ['Cmd+K', 'down', press({ key: 'k', code: 'KeyK', metaKey: true }), false, false, 'openChat'],
    ['Ctrl+Shift+K', 'down', press({ key: 'K', code: 'KeyK', ctrlKey: true }), false, true, 'openChat'],
    ['K alone', 'down', press({ key: 'k', code: 'KeyK' }), false, false, null],
    ['Ctrl+J', 'down', press({ key: 'j', code: 'KeyJ', ctrlKey: true }), false, false, 'toggleTalkMode'],
    ['Escape', 'down', press({ key: 'Escape', code: 'Escape' }), true, true, 'escape'],
    ['Space in talk mode', 'down', press({ key: ' ', code: 'Space' }), true, false, 'startTalking'],
    ['Space on another layout', 'down', press({ key: 'x', code: 'Space' }), true, false, 'startTalking'],
    ['Space repeating', 'down', press({ key: ' ', code: 'Space', repeat: true }), true, false, null],
    ['Space while typing', 'down', press({ key: ' ', code: 'Space' }), true, true, null],
    ['Space outside talk mode', 'down', press({ key: ' ', code: 'Space' }), false, false, null],
    ['Space released while typing', 'up', press({ key: ' ', code: 'Space' }), true, true, 'stopTalking'],
    ['Space released outside talk mode', 'up', press({ key: ' ', code: 'Space' }), false, false, null],
  ] as const)('%s', (_case, phase, key, talkMode, typing, command) => {
    expect(keyCommand(phase, key, talkMode, typing)).toBe(command);
  });
});

describe('typing targets', () => {
  const element = (html: string) => {
    const holder = document.createElement('div');
    holder.innerHTML = html;
    document.body.append(holder);
    return holder.firstElementChild;
  };
  it.each([
    ['<input>', true],
    ['<input type="search">', true],
    ['<input type="checkbox">', false],
    ['<textarea></textarea>', true],
    ['<div contenteditable="true"></div>', true],
    ['<button>Hold to talk</button>', false],
  ])('%s: %s', (html, typing) => {
    expect(isTypingTarget(element(html))).toBe(typing);
  });
});
