import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { createStore } from '../../foundation/store';
import { readConnectedSource } from '../../services/records';
import { readCatalogEntry } from '../../services/panelRecords';
import { createSources, type SourcesServices } from './sourcesState';
import { SourcesPanel } from './SourcesPanel';
import { AddSourceForm } from './AddSourceForm';

afterEach(cleanup);

/** Sources whose services do nothing unless the test says otherwise. */
function sourcesWith(overrides: Partial<SourcesServices>) {
  return createSources({
    fetchCatalog: async () => [],
    installIntegration: vi.fn(),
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
    ...overrides,
  });
}

describe('sources panel', () => {
  it('disables every other CONNECT while one connector connects, and marks that one', async () => {
    let finish!: () => void;
    const sources = sourcesWith({
      fetchCatalog: async () => [
        { name: 'stripe', installed: false, needs: [] },
        { name: 'todoist', installed: false, needs: [] },
        { name: 'linear', installed: true, auth: 'oauth' },
      ].map(readCatalogEntry),
      installIntegration: () => new Promise<void>((done) => (finish = done)),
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

describe('add-source form', () => {
  it('empties its secrets however it closes, and keeps the other fields for the next opening', () => {
    const sources = sourcesWith({});
    const { unmount } = render(<AddSourceForm sources={sources} onClose={vi.fn()} />);
    const type = (label: string | RegExp, value: string) => fireEvent.input(screen.getByLabelText(label), { target: { value } });
    type('Name', 'Shop');
    type(/^Admin database URL/, 'postgres://admin:secret@db:5432/shop');
    fireEvent.change(screen.getByLabelText('Type'), { target: { value: 'api' } });
    type('Value', 'Bearer s3cret');
    type('Header (optional)', 'Authorization');
    unmount();

    expect(sources.snapshot().form).toMatchObject({ type: 'api', name: 'Shop', header_name: 'Authorization', admin_url: '', header_value: '' });
    render(<AddSourceForm sources={sources} onClose={vi.fn()} />);
    expect((screen.getByLabelText('Value') as HTMLInputElement).value).toBe('');
    expect((screen.getByLabelText('Name') as HTMLInputElement).value).toBe('Shop');
  });
});
