import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { useSyncExternalStore } from '../foundation/viewHooks';
import { SettingsPage, type RulesService } from './SettingsPage';
import { createSettingsPanelState, RULE_REMOVED, type SettingsPanelState } from './settingsPanelState';
import { createSettingsEditor } from './settingsEditor';
import { createStatusLine } from './statusLine';
import { fakeStorage, testConversation, testSettings } from './testConversation';
import type { KeyState } from '../foundation/keyring';
import type { Settings } from '../foundation/settings';
import type { TalkKeyState } from '../voice/globalTalkKey';

function device(kind: MediaDeviceKind, deviceId: string, label = ''): MediaDeviceInfo {
  return { kind, deviceId, label, groupId: '', toJSON: () => ({}) };
}

interface Options {
  stored?: Partial<Settings>;
  rules?: Partial<RulesService>;
  devices?: () => Promise<MediaDeviceInfo[]>;
  confirm?: () => Promise<boolean>;
  panel?: SettingsPanelState;
  keyState?: KeyState;
  retryKeyring?: () => void;
  talkKey?: TalkKeyState;
}

function showSettings(options: Options = {}) {
  const storage = fakeStorage({ ...testSettings, ...options.stored });
  const { conversation, checkedKeys, fetchState } = testConversation(storage.relaunch());
  const editor = createSettingsEditor({
    current: () => conversation.snapshot().settings,
    replace: conversation.replaceSettings,
    save: storage.save,
  });
  const panel = options.panel ?? createSettingsPanelState();
  const statusLine = createStatusLine();
  const rules: RulesService = {
    fetchRules: vi.fn(async () => []),
    removeRule: vi.fn(async () => {}),
    ...options.rules,
  };
  const confirm = vi.fn(options.confirm ?? (async () => true));
  const enumerateDevices = vi.fn(options.devices ?? (async () => []));
  const lifetime = new AbortController();

  function Screen() {
    const state = useSyncExternalStore(conversation.subscribe, conversation.snapshot);
    return (
      <SettingsPage
        panel={panel}
        settings={state.settings}
        connection={state.connection}
        editor={editor}
        keyState={options.keyState ?? { place: 'keyring' }}
        retryKeyring={options.retryKeyring ?? (() => {})}
        rules={rules}
        confirm={confirm}
        lifetime={lifetime.signal}
        statusLine={statusLine}
        mediaDevices={{ enumerateDevices }}
        openChatKey="Ctrl+K"
        talkKey={options.talkKey ?? { kind: 'off' }}
        onClose={() => {}}
      />
    );
  }
  const view = render(<Screen />);
  const openTab = (name: string) => fireEvent.click(screen.getByRole('button', { name }));
  return { view, storage, checkedKeys, fetchState, conversation, panel, statusLine, rules, confirm, enumerateDevices, openTab };
}

afterEach(cleanup);

describe('account tab', () => {
  it('checks each typed key at once but stores it only on SAVE & CONNECT', async () => {
    const { storage, checkedKeys, fetchState } = showSettings();
    const key = screen.getByLabelText('API key');
    expect(key).toHaveProperty('type', 'password');
    for (const typed of ['n', 'ne', 'new']) fireEvent.input(key, { target: { value: typed } });

    await waitFor(() => expect(checkedKeys).toEqual(['old-key', 'n', 'ne', 'new']));
    expect(storage.save).not.toHaveBeenCalled();
    expect(storage.relaunch().apiKey).toBe('old-key');

    const pollsBefore = fetchState.mock.calls.length;
    fireEvent.click(screen.getByRole('button', { name: 'SAVE & CONNECT' }));
    expect(storage.relaunch().apiKey).toBe('new');
    expect(fetchState.mock.calls.length).toBe(pollsBefore + 1);
    expect(checkedKeys).toHaveLength(4);
  });

  it('shows the connection detail beside the button', async () => {
    showSettings();
    expect(await screen.findByText('verbonden')).toBeTruthy();
  });

  it.each<[string, KeyState, string[]]>([
    ['in the keyring', { place: 'keyring' }, []],
    ['in storage', { place: 'storage' }, ["Key kept in this app's storage: no system keyring"]],
    [
      'in storage, as the keyring refused it',
      { place: 'storage', writeRefused: 'The system keyring is locked' },
      ["Key kept in this app's storage: the system keyring refused it: The system keyring is locked"],
    ],
    [
      'still in the keyring, which refused to remove it',
      { place: 'keyring', removalRefused: 'Unlocking the system keyring was declined' },
      ['Key not removed from the system keyring: Unlocking the system keyring was declined'],
    ],
  ])('with the key %s, the account tab says so only where the key is not simply in the keyring', (_, keyState, lines) => {
    const { view } = showSettings({ keyState });
    expect([...view.container.querySelectorAll('.settings-key-place')].map((line) => line.textContent)).toEqual(lines);
  });

  it('says in one line why the keyring has not handed over the key, and asks it again on request', () => {
    const retryKeyring = vi.fn();
    showSettings({ keyState: { place: 'waiting', reason: 'The system keyring is locked' }, retryKeyring });
    const line = screen.getByText('Key not yet available: The system keyring is locked').closest('p');
    expect(line?.textContent).toBe('Key not yet available: The system keyring is lockedTry the keyring again');
    fireEvent.click(within(line as HTMLElement).getByRole('button', { name: 'Try the keyring again' }));
    expect(retryKeyring).toHaveBeenCalledTimes(1);
    expect(screen.queryByText("Key kept in this app's storage: no system keyring")).toBeNull();
  });
});

describe('switches', () => {
  it.each([
    ['Wake word — "Hey Kesto"', 'wakeWord', 'VOICE'],
    ['Speak replies aloud', 'voiceReplies', 'VOICE'],
    ['Desktop notifications', 'desktopNotifications', 'PERMISSIONS'],
  ] as const)('the %s switch saves at once, with unsaved account edits', (name, field, tab) => {
    const { storage, openTab } = showSettings();
    fireEvent.input(screen.getByLabelText('Your name'), { target: { value: 'Mara' } });
    openTab(tab);

    const toggle = screen.getByRole('switch', { name });
    expect(toggle.getAttribute('aria-checked')).toBe('true');
    fireEvent.click(toggle);

    expect(storage.relaunch()).toEqual({ ...testSettings, [field]: false, userName: 'Mara' });
    expect(screen.getByRole('switch', { name }).getAttribute('aria-checked')).toBe('false');
  });
});

describe('voice tab', () => {
  it('switches the talk key on at once, with the default keys, and chooses other keys by pressing them', () => {
    const { storage, openTab } = showSettings();
    openTab('VOICE');
    const keys = screen.getByRole('button', { name: 'Keys to hold' });
    expect(keys.textContent).toBe('Ctrl+Alt+Space');
    fireEvent.click(screen.getByRole('switch', { name: 'Talk from anywhere' }));
    expect(storage.relaunch().talkKey).toEqual({ on: true, combination: 'Ctrl+Alt+Space' });

    // While choosing, the keys are the row's: the main screen's shortcuts never see them.
    const shortcuts = vi.fn();
    window.addEventListener('keydown', shortcuts);
    fireEvent.click(keys);
    expect(keys.textContent).toBe('Press the keys…');
    fireEvent.keyDown(keys, { code: 'ControlLeft', key: 'Control', ctrlKey: true });
    fireEvent.keyDown(keys, { code: 'Escape', key: 'Escape' });
    expect(keys.textContent).toBe('Ctrl+Alt+Space');
    fireEvent.click(keys);
    fireEvent.keyDown(keys, { code: 'KeyT', key: 't', ctrlKey: true, altKey: true });
    window.removeEventListener('keydown', shortcuts);

    expect(shortcuts).not.toHaveBeenCalled();
    expect(keys.textContent).toBe('Ctrl+Alt+T');
    expect(storage.relaunch().talkKey).toEqual({ on: true, combination: 'Ctrl+Alt+T' });
  });

  it.each([
    ['on, refused', true, { kind: 'failed', combination: 'Ctrl+Alt+Space', error: 'Ctrl+Alt+Space is taken by another program' }, 'Ctrl+Alt+Space is taken by another program'],
    ['off, after a refusal', false, { kind: 'failed', combination: 'Ctrl+Alt+Space', error: 'taken' }, null],
    ['on, as the desktop writes it', true, { kind: 'on', combination: 'Ctrl+Alt+Space', bound: 'Press ⌃⌥Space' }, null],
  ] as const)('the talk key row %s', (_case, on, talkKey, problem) => {
    const { openTab } = showSettings({ stored: { talkKey: { on, combination: 'Ctrl+Alt+Space' } }, talkKey });
    openTab('VOICE');
    expect(screen.queryByRole('alert')?.textContent ?? null).toBe(problem);
    expect(screen.getByText(/Hold the keys in any app/).textContent?.includes('The desktop holds them as Press ⌃⌥Space.')).toBe(
      talkKey.kind === 'on',
    );
  });

  it('counts the default entry and lists the other microphones, naming withheld labels', async () => {
    const { storage, openTab } = showSettings({
      devices: async () => [
        device('audioinput', 'default'),
        device('audioinput', 'usb-mic'),
        device('audiooutput', 'default', 'Default speaker'),
        device('videoinput', 'cam', 'Camera'),
      ],
    });
    openTab('VOICE');
    const [microphone, speaker] = screen.getAllByRole('combobox') as HTMLSelectElement[];
    await waitFor(() => expect(microphone.options).toHaveLength(2));
    expect([...microphone.options].map((option) => [option.value, option.text])).toEqual([
      ['', 'System default · 2 available'],
      ['usb-mic', 'Microphone 2'],
    ]);
    expect(speaker.disabled).toBe(true);
    expect([...speaker.options].map((option) => option.text)).toEqual(['System default · 1 available']);

    fireEvent.change(microphone, { target: { value: 'usb-mic' } });
    expect(storage.relaunch().micId).toBe('usb-mic');
  });

  it('lists devices at each opening and keeps the last lists when listing fails', async () => {
    const panel = createSettingsPanelState();
    const first = showSettings({ panel, devices: async () => [device('audioinput', 'a', 'Desk mic')] });
    first.openTab('VOICE');
    await screen.findByRole('option', { name: 'Desk mic' });
    cleanup();

    const second = showSettings({ panel, devices: async () => Promise.reject(new Error('denied')) });
    await waitFor(() => expect(second.enumerateDevices).toHaveBeenCalledTimes(1));
    expect(screen.getByRole('option', { name: 'Desk mic' })).toBeTruthy();
    expect(screen.getByRole('option', { name: 'System default · 1 available' })).toBeTruthy();
  });
});

describe('permissions tab', () => {
  const longRule = 'terminal: ' + 'git status && '.repeat(40) + 'ls';

  it('loads the rules at each entry into the tab; a failed load keeps the rules shown and says why', async () => {
    const fetchRules = vi
      .fn<RulesService['fetchRules']>()
      .mockResolvedValueOnce(['calendar'])
      .mockRejectedValueOnce(new Error('rules failed (500)'));
    const { openTab } = showSettings({ rules: { fetchRules } });
    expect(fetchRules).not.toHaveBeenCalled();
    openTab('PERMISSIONS');
    await screen.findByText('calendar');
    openTab('ACCOUNT');
    openTab('PERMISSIONS');
    await screen.findByText('⚠ The rules could not be loaded: rules failed (500)');
    screen.getByText('calendar');
    expect(fetchRules).toHaveBeenCalledTimes(2);
  });

  it('asks for no rules while there is no key', () => {
    const { openTab, rules } = showSettings({ stored: { apiKey: '' } });
    openTab('PERMISSIONS');
    expect(rules.fetchRules).not.toHaveBeenCalled();
  });

  it.each([
    ['declined', async () => false, async () => {}, [longRule, 'calendar'], ''],
    ['removed', async () => true, async () => {}, ['calendar'], RULE_REMOVED],
    [
      'refused',
      async () => true,
      async () => Promise.reject(new Error('remove failed (500)')),
      [longRule, 'calendar'],
      'remove failed (500)',
    ],
  ])('a rule removal %s', async (outcome, confirm, removeRule, left, status) => {
    const { openTab, rules, statusLine, confirm: asked } = showSettings({
      confirm,
      rules: { fetchRules: async () => [longRule, 'calendar'], removeRule: vi.fn(removeRule) },
    });
    openTab('PERMISSIONS');
    const chip = (await screen.findByText(longRule)).closest('.settings-chip') as HTMLElement;
    fireEvent.click(within(chip).getByRole('button', { name: 'Remove rule' }));

    await waitFor(() => expect(statusLine.snapshot()).toBe(status));
    await waitFor(() =>
      expect([...document.querySelectorAll('.settings-chip-text')].map((rule) => rule.textContent)).toEqual(left),
    );
    expect(asked).toHaveBeenCalledWith('Remove this always-allow rule?', { body: longRule, ok: 'Remove', danger: true });
    if (outcome !== 'declined') expect(rules.removeRule).toHaveBeenCalledWith(longRule, expect.any(AbortSignal));
    else expect(rules.removeRule).not.toHaveBeenCalled();
  });

  it('finishes a confirmed removal after the page closes, and reports it', async () => {
    let answer = () => {};
    const removeRule = vi.fn((_rule: string, signal: AbortSignal) => new Promise<void>((resolve, reject) => {
      answer = resolve;
      signal.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
    }));
    const { view, openTab, statusLine, panel } = showSettings({ rules: { fetchRules: async () => [longRule, 'calendar'], removeRule } });
    openTab('PERMISSIONS');
    const chip = (await screen.findByText(longRule)).closest('.settings-chip') as HTMLElement;
    fireEvent.click(within(chip).getByRole('button', { name: 'Remove rule' }));
    await waitFor(() => expect(removeRule).toHaveBeenCalledTimes(1));

    view.unmount();
    expect(removeRule.mock.calls[0][1].aborted).toBe(false);
    answer();
    await waitFor(() => expect(statusLine.snapshot()).toBe(RULE_REMOVED));
    expect(panel.snapshot().rules).toEqual(['calendar']);
  });
});
