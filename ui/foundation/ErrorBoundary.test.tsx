import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render, screen } from '@testing-library/preact';
import { ErrorBoundary } from './ErrorBoundary';

afterEach(cleanup);

/** A view that trusts its data, as views do: a name that is not text throws. */
function Shouting({ name }: { name: unknown }) {
  return <b>{(name as string).toUpperCase()}</b>;
}

function Screen({ name }: { name: unknown }) {
  return (
    <main>
      <ErrorBoundary label="Voice bar" layer={210} retryOn={name}>
        <Shouting name={name} />
      </ErrorBoundary>
      <nav>rail</nav>
    </main>
  );
}

describe('error boundary', () => {
  it('replaces only the view that throws, and tries it again when its data changes', () => {
    const view = render(<Screen name={1} />);
    const fallback = screen.getByRole('status');
    expect(fallback.textContent).toBe('Voice bar could not be shown');
    expect(fallback.style.zIndex).toBe('210');
    expect(screen.getByText('rail')).toBeTruthy();

    view.rerender(<Screen name={2} />);
    expect(screen.getByRole('status')).toBeTruthy();

    view.rerender(<Screen name="kesto" />);
    expect(screen.queryByRole('status')).toBeNull();
    expect(screen.getByText('KESTO')).toBeTruthy();
    expect(screen.getByText('rail')).toBeTruthy();
  });
});
