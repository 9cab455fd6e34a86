import { describe, expect, it, vi } from 'vitest';
import { createStore } from '../../foundation/store';
import type { DocumentEntry, MemoryEntry } from '../../services/panelRecords';
import {
  createKnowledge,
  documentSize,
  initialKnowledge,
  listedEntries,
  previewExcerpt,
  shownEntry,
  type KnowledgeServices,
  type KnowledgeState,
} from './knowledgeState';

const memories: MemoryEntry[] = [
  { key: 'briefing.morning', text: 'Revenue first' },
  { key: 'BRIEFING.weekly', text: 'Monday overview' },
  { key: 'people.accountant', text: 'Mara does the books' },
  { key: '', text: 'Tax return due in March' },
  { key: 'business.goal', text: 'Ten thousand a month' },
];

const at = (patch: Partial<KnowledgeState>): KnowledgeState => ({ ...initialKnowledge, memories, ...patch });
const keys = (entries: MemoryEntry[]) => entries.map((entry) => entry.key);

describe('derived lists', () => {
  it.each<[string, Partial<KnowledgeState>, (string | undefined)[]]>([
    ['unfiled notes in the Bridge order', {}, ['people.accountant', '', 'business.goal']],
    ['briefings in any letter case', { view: 'briefings' }, ['briefing.morning', 'BRIEFING.weekly']],
    ['a search that matches the text, not the key', { searchText: 'tax' }, ['']],
    ['a search over key and text together', { searchText: 'PEOPLE.ACCOUNTANT MARA' }, ['people.accountant']],
    ['the unfiled list while a document is viewed', { view: 'docs' }, ['people.accountant', '', 'business.goal']],
  ])('listed entries: %s', (_, patch, expected) => {
    expect(keys(listedEntries(at(patch)))).toEqual(expected);
  });

  it.each<[string, Partial<KnowledgeState>, string | undefined]>([
    ['the selected key when it is listed', { selectedKey: 'business.goal' }, 'business.goal'],
    ['the first listed entry when the key is not listed', { selectedKey: 'briefing.morning' }, 'people.accountant'],
    ['nothing in the vault', { view: 'vault', selectedKey: 'business.goal' }, undefined],
    ['nothing when the search lists nothing', { searchText: 'zzz' }, undefined],
  ])('shown entry: %s', (_, patch, expected) => {
    expect(shownEntry(at(patch))?.key).toBe(expected);
  });

  it.each([
    [1_048_576, '1024 KB'],
    [1_048_577, '1.0 MB'],
    [1536, '2 KB'],
    [400, '0 KB'],
    [0, '0 KB'],
  ])('a document of %i bytes reads %s', (bytes, text) => {
    expect(documentSize(bytes)).toBe(text);
  });

  it('cuts a preview longer than 4,000 characters and marks the cut on its own line', () => {
    expect(previewExcerpt('x'.repeat(4000))).toBe('x'.repeat(4000));
    expect(previewExcerpt('x'.repeat(4001))).toBe(`${'x'.repeat(4000)}\n…`);
  });
});

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<T>((yes, no) => ((resolve = yes), (reject = no)));
  return { promise, resolve, reject };
}

function knowledgeWith(overrides: Partial<KnowledgeServices> = {}) {
  const documents: DocumentEntry[] = [
    { name: 'notes.md', kind: 'md', size: 10 },
    { name: 'contract.pdf', kind: 'pdf', size: 20 },
  ];
  const statusLine = createStore('');
  const services: KnowledgeServices = {
    fetchMemories: vi.fn(async () => memories),
    fetchDocuments: vi.fn(async () => documents),
    fetchDocumentText: vi.fn(async (name: string) => `text of ${name}`),
    uploadDocument: vi.fn(async () => undefined),
    deleteDocument: vi.fn(async () => undefined),
    confirmDelete: vi.fn(async () => true),
    hasKey: () => true,
    statusLine,
    lifetime: new AbortController().signal,
    ...overrides,
  };
  return { knowledge: createKnowledge(services), services, statusLine };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('knowledge operations', () => {
  it('reads nothing and keeps the lists while the settings hold no key', async () => {
    const { knowledge, services } = knowledgeWith({ hasKey: () => false });
    knowledge.loadMemories();
    knowledge.loadDocuments();
    knowledge.openDocument('notes.md');
    await settle();
    expect(services.fetchMemories).not.toHaveBeenCalled();
    expect(services.fetchDocuments).not.toHaveBeenCalled();
    expect(services.fetchDocumentText).not.toHaveBeenCalled();
    expect(knowledge.snapshot().previewText).toBe('');
  });

  it('empties a list whose load fails, and shows a failed preview as a warning', async () => {
    const { knowledge } = knowledgeWith({
      fetchMemories: async () => Promise.reject(new Error('Memory 500')),
      fetchDocumentText: async () => Promise.reject(new Error('no text preview for this file type')),
    });
    knowledge.loadMemories();
    knowledge.openDocument('contract.pdf');
    expect(knowledge.snapshot().previewText).toBe('Loading…');
    await settle();
    expect(knowledge.snapshot()).toMatchObject({ memories: [], previewText: '⚠ no text preview for this file type' });
  });

  it('says the lists load while they are asked for, and what failed when they did not come', async () => {
    const memoriesAnswer = deferred<readonly MemoryEntry[]>();
    const documentsAnswer = deferred<readonly DocumentEntry[]>();
    const { knowledge } = knowledgeWith({
      fetchMemories: () => memoriesAnswer.promise,
      fetchDocuments: () => documentsAnswer.promise,
    });
    knowledge.loadMemories();
    knowledge.loadDocuments();
    expect(knowledge.snapshot()).toMatchObject({ memoriesNote: 'Loading…', documentsNote: 'Loading…' });
    memoriesAnswer.resolve(memories);
    documentsAnswer.reject(new Error('The Bridge did not answer in time'));
    await settle();
    expect(knowledge.snapshot()).toMatchObject({
      memories,
      memoriesNote: '',
      documentsNote: '⚠ Documents could not be loaded: The Bridge did not answer in time',
    });
  });

  it('never lets the answer for an older selection replace the newer preview', async () => {
    const answers = new Map<string, ReturnType<typeof deferred<string>>>();
    const { knowledge } = knowledgeWith({
      fetchDocumentText: (name) => {
        answers.set(name, deferred<string>());
        return answers.get(name)!.promise;
      },
    });
    knowledge.openDocument('notes.md');
    knowledge.openDocument('contract.pdf');
    answers.get('contract.pdf')!.resolve('the contract');
    answers.get('notes.md')!.resolve('the notes');
    await settle();
    expect(knowledge.snapshot().previewText).toBe('the contract');
  });

  it('reloads the preview of a still-selected document when the key changes, not when the panel reopens', async () => {
    const { knowledge, services } = knowledgeWith();
    knowledge.openDocument('notes.md');
    knowledge.openDocument('notes.md');
    knowledge.loadDocuments();
    knowledge.keyChanged();
    await settle();
    expect(services.fetchDocumentText).toHaveBeenCalledTimes(2);
  });

  it('selects an upload under the name the Bridge files it by and reports it with the file’s own name', async () => {
    const { knowledge, services, statusLine } = knowledgeWith();
    const upload = knowledge.upload(new File(['x'], 'Q3 report (final)+v2.pdf'));
    expect(knowledge.snapshot().uploadingName).toBe('Q3 report (final)+v2.pdf');
    await upload;
    expect(services.fetchDocuments).toHaveBeenCalledTimes(1);
    expect(knowledge.snapshot()).toMatchObject({
      view: 'docs',
      selectedDocument: 'Q3 report (final)_v2.pdf',
      uploadingName: null,
    });
    expect(statusLine.snapshot()).toBe('✓ Q3 report (final)+v2.pdf uploaded');
  });

  it('keeps the view and selection when an upload fails', async () => {
    const { knowledge, statusLine } = knowledgeWith({ uploadDocument: async () => Promise.reject(new Error('upload failed (413)')) });
    knowledge.selectEntry('business.goal');
    await knowledge.upload(new File(['x'], 'big.pdf'));
    expect(knowledge.snapshot()).toMatchObject({ view: 'notes', selectedKey: 'business.goal', selectedDocument: null, uploadingName: null });
    expect(statusLine.snapshot()).toBe('✗ upload: upload failed (413)');
  });

  it('deleting the selected document returns to the notes; a refused confirm or a failure keeps it', async () => {
    const refused = knowledgeWith({ confirmDelete: async () => false });
    refused.knowledge.loadDocuments();
    refused.knowledge.openDocument('notes.md');
    await refused.knowledge.remove('notes.md');
    expect(refused.services.deleteDocument).not.toHaveBeenCalled();

    const failing = knowledgeWith({ deleteDocument: async () => Promise.reject(new Error('delete failed (500)')) });
    failing.knowledge.loadDocuments();
    await settle();
    failing.knowledge.openDocument('notes.md');
    await failing.knowledge.remove('notes.md');
    expect(failing.statusLine.snapshot()).toBe('delete failed (500)');
    expect(failing.knowledge.snapshot()).toMatchObject({ view: 'docs', selectedDocument: 'notes.md' });
    expect(failing.knowledge.snapshot().documents).toHaveLength(2);

    const { knowledge } = knowledgeWith();
    knowledge.loadDocuments();
    await settle();
    knowledge.openDocument('notes.md');
    await knowledge.remove('notes.md');
    expect(knowledge.snapshot()).toMatchObject({ view: 'notes', selectedDocument: null, previewText: '' });
    expect(knowledge.snapshot().documents.map((doc) => doc.name)).toEqual(['contract.pdf']);
  });
});
