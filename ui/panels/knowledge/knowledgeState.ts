// What the knowledge panel shows: the memories split into briefings and unfiled notes, the
// uploaded documents and the preview. The state lives with the main screen, so selections and
// the search survive closing the panel; the view only renders it and calls the operations.
import { errorText } from '../../foundation/errorText';
import { createStore } from '../../foundation/store';
import { storedDocumentName } from '../../services/bridgePanels';
import type { DocumentEntry, MemoryEntry } from '../../services/panelRecords';
import { reportStatus, type StatusLine } from '../statusLine';

export type KnowledgeView = 'notes' | 'briefings' | 'vault' | 'docs';

export interface KnowledgeState {
  memories: readonly MemoryEntry[];
  documents: readonly DocumentEntry[];
  view: KnowledgeView;
  selectedKey: string | null;
  selectedDocument: string | null;
  previewText: string;
  searchText: string;
  uploadingName: string | null;
  /** "Loading…" while the memories or the documents are asked for, why they did not come when
   * they failed; empty once they came. */
  memoriesNote: string;
  documentsNote: string;
}

export const LISTED_ENTRY_CAP = 60;
const LOADING = 'Loading…';
const PREVIEW_CUT = 4000;

export const initialKnowledge: KnowledgeState = {
  memories: [],
  documents: [],
  view: 'notes',
  selectedKey: null,
  selectedDocument: null,
  previewText: '',
  searchText: '',
  uploadingName: null,
  memoriesNote: '',
  documentsNote: '',
};

export const isBriefing = (entry: MemoryEntry) => entry.key.toLowerCase().startsWith('briefing');
export const briefings = (memories: readonly MemoryEntry[]) => memories.filter(isBriefing);
export const unfiled = (memories: readonly MemoryEntry[]) => memories.filter((entry) => !isBriefing(entry));

export function listedEntries({ memories, view, searchText }: KnowledgeState): MemoryEntry[] {
  const entries = view === 'briefings' ? briefings(memories) : unfiled(memories);
  const needle = searchText.toLowerCase();
  if (!needle) return entries;
  return entries.filter((entry) => `${entry.key} ${entry.text}`.toLowerCase().includes(needle));
}

export function shownEntry(state: KnowledgeState): MemoryEntry | undefined {
  if (state.view === 'vault') return undefined;
  const listed = listedEntries(state);
  return listed.find((entry) => entry.key === state.selectedKey) ?? listed[0];
}

/** Whole kilobytes up to one mebibyte, mebibytes with one decimal above it. */
export function documentSize(bytes: number): string {
  const MIB = 1_048_576;
  return bytes > MIB ? `${(bytes / MIB).toFixed(1)} MB` : `${Math.round(bytes / 1024)} KB`;
}

export function previewExcerpt(text: string): string {
  return text.length > PREVIEW_CUT ? `${text.slice(0, PREVIEW_CUT)}\n…` : text;
}

export interface KnowledgeServices {
  fetchMemories(signal: AbortSignal): Promise<readonly MemoryEntry[]>;
  fetchDocuments(signal: AbortSignal): Promise<readonly DocumentEntry[]>;
  fetchDocumentText(name: string, signal: AbortSignal): Promise<string>;
  uploadDocument(file: File, signal: AbortSignal): Promise<void>;
  deleteDocument(name: string, signal: AbortSignal): Promise<void>;
  confirmDelete(name: string): Promise<boolean>;
  /** Nothing is read while the settings hold no key. */
  hasKey(): boolean;
  statusLine: StatusLine;
  /** Ends with the main screen. */
  lifetime: AbortSignal;
}

export type Knowledge = ReturnType<typeof createKnowledge>;

export function createKnowledge(services: KnowledgeServices) {
  const store = createStore<KnowledgeState>(initialKnowledge);
  const set = (patch: Partial<KnowledgeState>) => store.update((s) => ({ ...s, ...patch }));
  const { lifetime } = services;
  let preview: AbortController | undefined;
  lifetime.addEventListener('abort', () => preview?.abort(), { once: true });

  const loadDocuments = () => {
    set({ documentsNote: LOADING });
    return services.fetchDocuments(lifetime).then(
      (documents) => set({ documents, documentsNote: '' }),
      (error) => set({ documents: [], documentsNote: `⚠ Documents could not be loaded: ${errorText(error)}` }),
    );
  };

  /** A preview answer for an older selection never replaces the newer one: its request is aborted. */
  function loadPreview(): void {
    preview?.abort();
    preview = undefined;
    const name = store.snapshot().selectedDocument;
    if (name === null || !services.hasKey()) return set({ previewText: '' });
    const request = new AbortController();
    preview = request;
    const { signal } = request;
    set({ previewText: LOADING });
    services.fetchDocumentText(name, signal).then(
      (text) => !signal.aborted && set({ previewText: text }),
      (error) => !signal.aborted && set({ previewText: `⚠ ${errorText(error)}` }),
    );
  }

  const selectDocument = (name: string | null) => {
    if (store.snapshot().selectedDocument === name) return;
    set({ selectedDocument: name });
    loadPreview();
  };

  return {
    snapshot: store.snapshot,
    subscribe: store.subscribe,
    /** A new key reloads the preview of a still-selected document. */
    keyChanged: loadPreview,
    /** When the panel opens. */
    loadMemories(): void {
      if (!services.hasKey()) return;
      set({ memoriesNote: LOADING });
      services.fetchMemories(lifetime).then(
        (memories) => set({ memories, memoriesNote: '' }),
        (error) => set({ memories: [], memoriesNote: `⚠ Memories could not be loaded: ${errorText(error)}` }),
      );
    },
    /** When the panel opens, and when the key changes while it is open. */
    loadDocuments(): void {
      if (services.hasKey()) void loadDocuments();
    },
    setSearchText: (searchText: string) => set({ searchText }),
    showBriefings: () => set({ view: 'briefings', selectedKey: null }),
    showVault: () => set({ view: 'vault' }),
    showUnfiled: () => set({ view: 'notes', selectedKey: null }),
    selectEntry: (key: string) => set({ selectedKey: key }),
    openDocument(name: string): void {
      set({ view: 'docs' });
      selectDocument(name);
    },
    async upload(file: File): Promise<void> {
      set({ uploadingName: file.name });
      try {
        await services.uploadDocument(file, lifetime);
        set({ documents: await services.fetchDocuments(lifetime), view: 'docs' });
        selectDocument(storedDocumentName(file.name));
        reportStatus(services.statusLine, `✓ ${file.name} uploaded`);
      } catch (error) {
        reportStatus(services.statusLine, `✗ upload: ${errorText(error)}`);
      } finally {
        set({ uploadingName: null });
      }
    },
    async remove(name: string): Promise<void> {
      if (!(await services.confirmDelete(name))) return;
      try {
        await services.deleteDocument(name, lifetime);
      } catch (error) {
        reportStatus(services.statusLine, errorText(error));
        return;
      }
      store.update((s) => ({ ...s, documents: s.documents.filter((doc) => doc.name !== name), view: 'notes' }));
      selectDocument(null);
    },
  };
}
