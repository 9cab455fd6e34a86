import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { createFakeHost, type FakeHost } from './fakeHost';
import { Root } from './Root';
import { DEFAULT_SETTINGS, type Settings } from './settings';

// The real main screen starts the world and talks to the services; here only its arrival, and the
// key it starts with, matter.
const MainScreen = ({ settings }: { settings: Settings }) => <div class="main-screen">{settings.apiKey}</div>;

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => (resolve = done));
  return { promise, resolve };
}

function showRoot(
  commands: Record<string, () => Promise<unknown>> = {},
  loadSettings: () => Promise<Settings> = async () => DEFAULT_SETTINGS,
) {
  const host = createFakeHost({ setup_state: async () => 'missing', run_setup: async () => null, ...commands });
  window.kestoHost = host;
  const view = render(<Root MainScreen={MainScreen} loadSettings={loadSettings} />);
  const mainScreen = () => view.container.querySelector('.main-screen');
  return { host, view, mainScreen };
}

const findMainScreen = () => screen.findByText((_, element) => element?.classList.contains('main-screen') ?? false);

async function waitForSubscriptions(host: FakeHost) {
  await waitFor(() => expect(host.subscribedEvents()).toHaveLength(3));
}

afterEach(() => {
  cleanup();
  delete window.kestoHost;
});

describe('root view', () => {
  it('shows only the brand and "Looking around…" while checking, then the main screen when installed', async () => {
    const answer = deferred<unknown>();
    const { view } = showRoot({ setup_state: () => answer.promise });
    expect(view.container.querySelector('.lic-card')?.textContent).toBe('KESTORA_OSLooking around…');
    answer.resolve('installed');
    await findMainScreen();
    expect(view.container.querySelector('.lic-wrap')).toBeNull();
  });

  it('offers the installation when the host cannot answer', async () => {
    showRoot({ setup_state: () => Promise.reject('host gone') });
    expect(await screen.findByRole('heading', { name: 'One-time setup' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Install Kestora' })).toBeTruthy();
  });

  it('runs the installer to the main screen without checking again', async () => {
    const { host, view, mainScreen } = showRoot();
    fireEvent.click(await screen.findByRole('button', { name: 'Install Kestora' }));

    expect(screen.getByRole('heading', { name: 'Setting up Kestora' })).toBeTruthy();
    const fill = () => view.container.querySelector<HTMLElement>('.setup-fill')!;
    const line = () => [...view.container.querySelectorAll('.setup-line > span')].map((span) => span.textContent);
    expect(fill().style.width).toBe('1%');
    expect(line()).toEqual(['Starting…', '1%']);
    expect(screen.getByText('You can leave this window open and do something else. It carries on by itself.')).toBeTruthy();

    await waitForSubscriptions(host);
    host.emit('setup:progress', { percent: 42, message: 'Installing the engine' });
    await screen.findByText('Installing the engine');
    expect(fill().style.width).toBe('42%');
    expect(line()).toEqual(['Installing the engine', '42%']);

    host.emit('setup:done', 'Installed');
    expect(await screen.findByRole('heading', { name: 'Ready.' })).toBeTruthy();
    expect(line()).toEqual(['Everything is in place.', '100%']);
    expect(fill().style.width).toBe('100%');

    fireEvent.click(screen.getByRole('button', { name: 'Continue' }));
    expect(mainScreen()).not.toBeNull();
    expect(host.calls.map(([name]) => name)).toEqual(['setup_state', 'run_setup']);
  });

  it('shows a failure verbatim as text, stays stopped on late progress, and can try again', async () => {
    const { host, view } = showRoot();
    fireEvent.click(await screen.findByRole('button', { name: 'Install Kestora' }));
    await waitForSubscriptions(host);
    host.emit('setup:failed', '<b>Setup stopped early.</b>');

    expect(await screen.findByRole('heading', { name: 'Setup stopped' })).toBeTruthy();
    expect(view.container.querySelector('.lic-error')?.innerHTML).toBe('&lt;b&gt;Setup stopped early.&lt;/b&gt;');
    expect(screen.getByText('Nothing is broken. Setup picks up where it left off, so trying again is safe.')).toBeTruthy();

    host.emit('setup:progress', { percent: 77, message: 'late' });
    await Promise.resolve();
    expect(screen.getByRole('heading', { name: 'Setup stopped' })).toBeTruthy();

    const help = screen.getByRole('link', { name: 'Ask for help' });
    expect(help.getAttribute('href')).toBe('mailto:support@kesto.app?subject=Setup%20problem');
    expect(help.className).toBe('lic-btn lic-ghost');

    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(screen.getByRole('heading', { name: 'Setting up Kestora' })).toBeTruthy();
    expect(host.calls.filter(([name]) => name === 'run_setup')).toHaveLength(2);
  });

  it('shows the main screen only once the settings are loaded, key included', async () => {
    const loaded = deferred<Settings>();
    const { mainScreen } = showRoot({ setup_state: async () => 'installed' }, () => loaded.promise);
    await waitFor(() => expect(screen.queryByText('Looking around…')).toBeNull());
    expect(mainScreen()).toBeNull();
    loaded.resolve({ ...DEFAULT_SETTINGS, apiKey: 'sk-from-keyring' });
    expect((await findMainScreen()).textContent).toBe('sk-from-keyring');
  });

  it('releases the host subscriptions when the setup screen goes away', async () => {
    const answer = deferred<unknown>();
    const { host } = showRoot({ setup_state: () => answer.promise });
    await waitForSubscriptions(host);
    answer.resolve('installed');
    await findMainScreen();
    expect(host.subscribedEvents()).toEqual([]);
  });
});
