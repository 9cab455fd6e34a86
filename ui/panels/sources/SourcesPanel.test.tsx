import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { createStore } from '../../foundation/store';
import { readCatalogEntry, readConnectedSource } from '../../services/records';
import { createSources } from './sourcesState';
import { SourcesPanel } from './SourcesPanel';

afterEach(cleanup);

describe('sources panel', () => {
  it('disables every other CONNECT while one connector connects, and marks that one', async () => {
    let finish!: () => void;
    const sources = createSources({
      fetchCatalog: async () => [
        { name: 'stripe', installed: false, needs: [] },
        { name: 'todoist', installed: false, needs: [] },
        { name: 'linear', installed: true, auth: 'oauth' },
      ].map(readCatalogEntry),
      installIntegration: () => new Promise<void>((done) => (finish = done)),
      loginIntegration: vi.fn(),
      removeIntegration: vi.fn(),
      testSource: vi.fn(),
      removeSource: vi.fn(),
      addSource: vi.fn(),
      refreshState: vi.fn(),
      confirm: vi.fn(),
      askSecret: vi.fn(),
      later: vi.fn(),
      hasKey: () => true,
      statusLine: createStore(''),
      lifetime: new AbortController().signal,
    });
    render(
      <SourcesPanel
        sources={sources}
        connected={[readConnectedSource({ id: 'db', name: 'Tandeo database', type: 'db' })]}
        apiKey="k"
        assistantName="Kesto"
        statusLine={createStore('')}
        openAddSource={vi.fn()}
        openTelegram={vi.fn()}
        onClose={vi.fn()}
      />,
    );
    const connectButtons = await screen.findAllByRole('button', { name: 'CONNECT' });
    expect(connectButtons).toHaveLength(2);
    expect(screen.getByRole('tab', { name: 'CONNECTED (3)' })).toBeTruthy();
    fireEvent.click(connectButtons[0]);
    await waitFor(() => expect(screen.getByRole('button', { name: '…' })).toBeTruthy());
    expect((screen.getByRole('button', { name: 'CONNECT' }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByRole('button', { name: 'LOGIN' })).toBeTruthy();
    finish();
    await waitFor(() => expect(screen.getAllByRole('button', { name: 'CONNECT' })).toHaveLength(2));
  });
});
