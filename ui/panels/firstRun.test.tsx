import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { useSyncExternalStore } from '../foundation/viewHooks';
import type { AppConfig } from '../conversation/types';
import { readAppConfig } from '../services/records';
import type { Settings } from '../foundation/settings';
import { createStore } from '../foundation/store';
import { createFirstRun, type SheetsState, type SheetsView } from './firstRun';
import { FirstRunSheets } from './FirstRunSheets';
import { createSettingsEditor } from './settingsEditor';
import { fakeStorage, testConversation, testSettings } from './testConversation';

interface Options {
  stored?: Partial<Settings>;
  profile?: AppConfig;
  putAppConfig?: (profile: AppConfig) => Promise<unknown>;
}

function showFirstRun(options: Options = {}) {
  const storage = fakeStorage({ ...testSettings, apiKey: '', ...options.stored });
  const stored = storage.relaunch();
  const sheetsStore = createStore<SheetsState>({ connectionSheetOpen: stored.apiKey === '', onboardingStep: 0 });
  const view: SheetsView & typeof sheetsStore = {
    ...sheetsStore,
    setConnectionSheetOpen: (connectionSheetOpen) => sheetsStore.update((s) => ({ ...s, connectionSheetOpen })),
    setOnboardingStep: (onboardingStep) => sheetsStore.update((s) => ({ ...s, onboardingStep })),
  };
  const firstRun = createFirstRun(view);
  const { conversation, checkedKeys } = testConversation(stored, {
    profile: options.profile,
    openOnboarding: () => firstRun.openOnboarding(),
  });
  const access = {
    current: () => conversation.snapshot().settings,
    replace: conversation.replaceSettings,
    save: storage.save,
  };
  const editor = createSettingsEditor(access);
  const putAppConfig = vi.fn(options.putAppConfig ?? (async () => ({})));
  const openSources = vi.fn();

  function Screen() {
    const state = useSyncExternalStore(conversation.subscribe, conversation.snapshot);
    const sheets = useSyncExternalStore(view.subscribe, view.snapshot);
    return (
      <FirstRunSheets
        firstRun={firstRun}
        connectionSheetOpen={sheets.connectionSheetOpen}
        onboardingStep={sheets.onboardingStep}
        settings={state.settings}
        connection={state.connection}
        notice={state.notice}
        appConfig={state.appConfig}
        editor={editor}
        finishDeps={{
          settings: access.current,
          saveSettings: storage.save,
          appConfig: () => conversation.snapshot().appConfig,
          holdAppConfig: conversation.setAppConfig,
          putAppConfig,
          reportFailure: conversation.setNotice,
        }}
        openSources={openSources}
      />
    );
  }
  render(<Screen />);
  return { storage, firstRun, view, conversation, checkedKeys, putAppConfig, openSources };
}

const sheet = () => screen.queryByRole('dialog', { name: 'Connection to the Core' });
const welcome = () => screen.queryByRole('dialog', { name: 'Welcome' });
const click = (name: string) => fireEvent.click(screen.getByRole('button', { name }));

afterEach(cleanup);

describe('connection sheet', () => {
  it.each([
    ['', true],
    ['k', false],
  ])('with stored key %j shows: %s', (apiKey, shown) => {
    showFirstRun({ stored: { apiKey } });
    expect(!!sheet()).toBe(shown);
  });

  it('edits the record in memory, shows the status and notice, and Close leaves storage alone', async () => {
    const { storage, conversation, checkedKeys } = showFirstRun();
    fireEvent.input(screen.getByLabelText('API key'), { target: { value: 'demo' } });
    fireEvent.click(screen.getByLabelText(/Always listen for "Hey Kesto" \(local\)/));

    expect(conversation.snapshot().settings).toMatchObject({ apiKey: 'demo', wakeWord: false });
    await waitFor(() => expect(checkedKeys).toEqual(['', 'demo']));
    conversation.setNotice('Bridge 503');
    expect(await screen.findByText('Status: verbonden · Bridge 503')).toBeTruthy();

    click('Close');
    expect(sheet()).toBeNull();
    expect(storage.save).not.toHaveBeenCalled();
  });

  it('submitting the form saves the typed record and hides the sheet', () => {
    const { storage } = showFirstRun();
    const key = screen.getByLabelText('API key');
    fireEvent.input(key, { target: { value: 'demo' } });
    fireEvent.submit(key.closest('form')!);
    expect(storage.relaunch().apiKey).toBe('demo');
    expect(sheet()).toBeNull();
  });

  it('closes on a click that starts on the backdrop, not on one dragged out of a field', () => {
    showFirstRun();
    const backdrop = sheet()!.parentElement!;
    fireEvent.mouseDown(screen.getByLabelText('API key'));
    fireEvent.click(backdrop);
    expect(sheet()).not.toBeNull();
    fireEvent.mouseDown(backdrop);
    fireEvent.click(backdrop);
    expect(sheet()).toBeNull();
  });

  it('stands in front of onboarding, which a valid key may open behind it', async () => {
    showFirstRun({ profile: readAppConfig({ onboarded: false }) });
    expect(welcome()).toBeNull();
    fireEvent.input(screen.getByLabelText('API key'), { target: { value: 'demo' } });
    await waitFor(() => expect(welcome()).not.toBeNull());
    const backdrops = [...document.querySelectorAll('.sheet-backdrop')];
    expect(backdrops.map((backdrop) => backdrop.querySelector('[role=dialog]')!.getAttribute('aria-label'))).toEqual([
      'Welcome',
      'Connection to the Core',
    ]);
  });
});

describe('onboarding', () => {
  const open = async (options: Options = {}) => {
    const shown = showFirstRun({ stored: { apiKey: 'k' }, ...options });
    shown.firstRun.openOnboarding();
    await screen.findByText('Welcome · step 1 of 3');
    return shown;
  };

  it('walks the three steps forward and back', async () => {
    await open();
    const steps = [
      ['Welcome · step 1 of 3', 'How will you use Kesto?'],
      ['Welcome · step 2 of 3', 'What is your name?'],
      ['Welcome · step 3 of 3', 'Connect your first source'],
    ];
    for (const [index, [eyebrow, heading]] of steps.entries()) {
      expect(await screen.findByText(eyebrow)).toBeTruthy();
      expect(screen.getByRole('heading').textContent).toBe(heading);
      if (index < 2) click('Continue');
    }
    click('Back');
    expect(screen.getByText('Welcome · step 2 of 3')).toBeTruthy();
    click('Back');
    expect(screen.getByRole('button', { name: /Personal/ }).getAttribute('aria-pressed')).toBe('true');
  });

  it('does not close on a backdrop click and keeps its step when asked to open again', async () => {
    const { firstRun } = await open();
    click('Continue');
    fireEvent.mouseDown(welcome()!.parentElement!);
    fireEvent.click(welcome()!.parentElement!);
    firstRun.openOnboarding();
    expect(await screen.findByText('Welcome · step 2 of 3')).toBeTruthy();
  });

  it.each([
    {
      how: 'skipping with nothing held or chosen',
      held: null,
      choose: () => {},
      finishBy: 'Skip',
      sent: { userName: 'Dorin', assistantName: 'Kesto', onboarded: true },
    },
    {
      how: 'adding a source after choosing business, a company and a name',
      held: readAppConfig({ specialists: { financien: false } }),
      choose: () => {
        click('Business For your company or team. Choose which specialists are on.');
        click('Continue');
        fireEvent.input(screen.getByLabelText('Company'), { target: { value: 'Tolv' } });
        fireEvent.input(screen.getByLabelText('Your name'), { target: { value: 'Mara' } });
        click('Back');
      },
      finishBy: 'Add source',
      sent: {
        specialists: { financien: false },
        mode: 'business',
        company: 'Tolv',
        userName: 'Mara',
        assistantName: 'Kesto',
        onboarded: true,
      },
    },
    {
      how: 'skipping with a profile of members unknown or of another kind',
      held: readAppConfig({
        company: 7,
        mode: 'team',
        specialists: { financien: false, sales: 'off' },
        onboarded: 'not yet',
        theme: { dark: true, accents: ['mint'] },
        userName: null,
      }),
      choose: () => {},
      finishBy: 'Skip',
      sent: {
        company: 7,
        mode: 'team',
        specialists: { financien: false, sales: 'off' },
        onboarded: true,
        theme: { dark: true, accents: ['mint'] },
        userName: 'Dorin',
        assistantName: 'Kesto',
      },
    },
  ])('$how writes the new profile, changing only what was chosen', async ({ held, choose, finishBy, sent }) => {
    const { putAppConfig, storage, conversation, view, openSources } = await open();
    await waitFor(() => expect(conversation.snapshot().appConfig).not.toBeNull());
    conversation.setAppConfig(held);
    choose();
    click('Continue');
    click('Continue');
    expect(putAppConfig).not.toHaveBeenCalled();
    click(finishBy);

    await waitFor(() => expect(view.snapshot().onboardingStep).toBe(0));
    expect(putAppConfig).toHaveBeenCalledTimes(1);
    expect(JSON.parse(JSON.stringify(putAppConfig.mock.calls[0][0].wire))).toStrictEqual(sent);
    expect(conversation.snapshot().appConfig?.wire).toStrictEqual(sent);
    expect(storage.relaunch().userName).toBe(sent.userName);
    expect(openSources).toHaveBeenCalledTimes(finishBy === 'Add source' ? 1 : 0);
    expect(welcome()).toBeNull();
  });

  it('waits for the write with its buttons held, then closes even when it fails, and says why', async () => {
    let fail!: (error: Error) => void;
    const { view, conversation } = await open({ putAppConfig: () => new Promise((_, reject) => (fail = reject)) });
    click('Continue');
    click('Continue');
    click('Skip');
    await screen.findByText('Saving…');
    for (const name of ['Back', 'Skip', 'Add source']) {
      expect((screen.getByRole('button', { name }) as HTMLButtonElement).disabled).toBe(true);
    }
    fail(new Error('The Bridge did not answer in time'));
    await waitFor(() => expect(view.snapshot().onboardingStep).toBe(0));
    expect(conversation.snapshot().notice).toBe('The profile was not saved: The Bridge did not answer in time');
  });
});
