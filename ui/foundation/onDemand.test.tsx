import type { ComponentType } from 'preact';
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { ErrorBoundary } from './ErrorBoundary';
import { onDemand, onDemandPart, WithPart } from './onDemand';

afterEach(cleanup);

function Greeting({ name }: { name: string }) {
  return <p>Hello {name}</p>;
}

/** A loader whose fetches the test settles one by one. */
function scriptedLoader() {
  const pending: Array<{ resolve(): void; reject(error: unknown): void }> = [];
  const load = () =>
    new Promise<typeof Greeting>((resolve, reject) => pending.push({ resolve: () => resolve(Greeting), reject }));
  return { load, pending };
}

const settle = () => new Promise((done) => setTimeout(done, 0));

function Screen({ View }: { View: ComponentType<{ name: string }> }) {
  return (
    <main>
      <ErrorBoundary label="Settings" layer={35}>
        <View name="Ada" />
      </ErrorBoundary>
      <nav>rail</nav>
    </main>
  );
}

describe('views loaded on demand', () => {
  it('fetches once for a prefetch and every showing, then shows at once with its props', async () => {
    const { load, pending } = scriptedLoader();
    const View = onDemand(load);
    View.prefetch();
    const first = render(<Screen View={View} />);
    expect(first.container.querySelector('main')!.textContent).toBe('rail');
    expect(pending).toHaveLength(1);

    pending[0].resolve();
    expect(await screen.findByText('Hello Ada')).toBeTruthy();
    cleanup();

    render(<Screen View={View} />);
    expect(screen.getByText('Hello Ada')).toBeTruthy();
    expect(pending).toHaveLength(1);
  });

  it('shows the quiet fallback with "Try again" when the code cannot be fetched, and fetches again on it', async () => {
    const { load, pending } = scriptedLoader();
    const View = onDemand(load);
    render(<Screen View={View} />);
    pending[0].reject(new TypeError('Failed to fetch dynamically imported module'));

    const fallback = await screen.findByRole('status');
    expect(fallback.textContent).toBe('Settings could not be shown' + 'Try again');
    expect(fallback.style.zIndex).toBe('35');
    expect(screen.getByText('rail')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(screen.queryByRole('status')).toBeNull();
    expect(pending).toHaveLength(2);
    pending[1].resolve();
    expect(await screen.findByText('Hello Ada')).toBeTruthy();
  });

  it('leaves a failed prefetch to the first showing, which fetches again', async () => {
    const { load, pending } = scriptedLoader();
    const View = onDemand(load);
    View.prefetch();
    pending[0].reject(new TypeError('offline'));
    await settle();

    render(<Screen View={View} />);
    expect(pending).toHaveLength(2);
    expect(screen.queryByRole('status')).toBeNull();
    pending[1].resolve();
    expect(await screen.findByText('Hello Ada')).toBeTruthy();
  });

  it('hands a view the state it waits for once that arrives, and offers "Try again" when it cannot', async () => {
    const pending: Array<{ resolve(value: { name: string }): void; reject(error: unknown): void }> = [];
    const part = onDemandPart(() => new Promise<{ name: string }>((resolve, reject) => pending.push({ resolve, reject })));
    const Partly = () => <WithPart part={part}>{(state) => <Greeting name={state.name} />}</WithPart>;
    render(<Screen View={Partly} />);
    pending[0].reject(new TypeError('Failed to fetch dynamically imported module'));
    const fallback = await screen.findByRole('status');
    expect(fallback.textContent).toBe('Settings could not be shown' + 'Try again');

    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(pending).toHaveLength(2);
    expect(screen.getByRole('main').textContent).toBe('rail');
    pending[1].resolve({ name: 'Grace' });
    expect(await screen.findByText('Hello Grace')).toBeTruthy();
    expect(part.current()).toEqual({ name: 'Grace' });
  });

  it('offers no "Try again" for a view that throws while drawing', () => {
    const Broken = (): null => {
      throw new Error('bad data');
    };
    render(
      <ErrorBoundary label="Inbox" layer={35}>
        <Broken />
      </ErrorBoundary>,
    );
    expect(screen.getByRole('status').textContent).toBe('Inbox could not be shown');
    expect(screen.queryByRole('button')).toBeNull();
  });
});
