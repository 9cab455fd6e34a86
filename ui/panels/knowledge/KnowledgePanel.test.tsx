import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { createStore } from '../../foundation/store';
import { createKnowledge } from './knowledgeState';
import { KnowledgePanel } from './KnowledgePanel';

afterEach(cleanup);

function showPanel() {
  const knowledge = createKnowledge({
    fetchMemories: async () => [
      { key: 'people.accountant', text: 'Mara does the books' },
      { key: 'briefing.morning', text: 'Revenue first' },
    ],
    fetchDocuments: async () => [{ name: 'notes.md', kind: 'md', size: 2048 }],
    fetchDocumentText: async () => '# Notes',
    uploadDocument: async () => undefined,
    deleteDocument: async () => undefined,
    confirmDelete: async () => true,
    hasKey: () => true,
    statusLine: createStore(''),
    lifetime: new AbortController().signal,
  });
  const chat = { prepare: vi.fn(), send: vi.fn() };
  render(
    <KnowledgePanel knowledge={knowledge} apiKey="k" assistantName="Kesto" statusLine={createStore('')} chat={chat} onClose={() => undefined} />,
  );
  return { chat };
}

const item = (name: string) => screen.getByRole('button', { name: new RegExp(name) });

describe('knowledge panel', () => {
  it('keeps a viewed document in the preview when a note is chosen, until a folder is', async () => {
    showPanel();
    fireEvent.click(await screen.findByRole('button', { name: /notes\.md/ }));
    await screen.findByText('DOCUMENT · 2 KB · KESTO CAN READ THIS VIA read_document');
    fireEvent.click(item('people.accountant'));
    expect(item('people.accountant').classList.contains('on')).toBe(true);
    expect(screen.getByText('# Notes')).toBeTruthy();
    fireEvent.click(item('⌄ UNFILED'));
    expect(screen.getByText('MEMORY · SEARCHABLE BY EVERY SPECIALIST')).toBeTruthy();
    expect(screen.queryByText('# Notes')).toBeNull();
  });

  it('hands a memory to the conversation: ask prepares the input, forget sends the exact text', async () => {
    const { chat } = showPanel();
    await waitFor(() => item('people.accountant'));
    fireEvent.click(screen.getByRole('button', { name: 'ASK ABOUT THIS' }));
    expect(chat.prepare).toHaveBeenCalledWith('Tell me more about "people.accountant": ');
    fireEvent.click(screen.getByRole('button', { name: 'FORGET' }));
    expect(chat.send).toHaveBeenCalledWith('Forget this memory: "people.accountant: Mara does the books"');
  });
});
