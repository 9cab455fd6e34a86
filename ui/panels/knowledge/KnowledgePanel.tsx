import { useEffect, useRef } from 'preact/hooks';
import { useSyncExternalStore } from '../../foundation/viewHooks';
import type { MemoryEntry } from '../../services/panelRecords';
import { PanelSheet } from '../sheet/PanelSheet';
import type { StatusLine } from '../statusLine';
import type { ChatHandOver } from '../chatHandOver';
import {
  briefings,
  documentSize,
  isBriefing,
  LISTED_ENTRY_CAP,
  listedEntries,
  previewExcerpt,
  shownEntry,
  unfiled,
  type Knowledge,
  type KnowledgeState,
} from './knowledgeState';
import './knowledge.css';

const ACCEPTED_FILES = '.pdf,.txt,.md,.csv,.json,.yaml,.yml,.log,.markdown';
const FORGET_EXCERPT = 90;

export interface KnowledgePanelProps {
  knowledge: Knowledge;
  apiKey: string;
  assistantName: string;
  statusLine: StatusLine;
  chat: ChatHandOver;
  onClose(): void;
}

export function KnowledgePanel({ knowledge, apiKey, assistantName, statusLine, chat, onClose }: KnowledgePanelProps) {
  const state = useSyncExternalStore(knowledge.subscribe, knowledge.snapshot);
  const status = useSyncExternalStore(statusLine.subscribe, statusLine.snapshot);

  useEffect(() => knowledge.loadMemories(), [knowledge]);
  useEffect(() => knowledge.loadDocuments(), [knowledge, apiKey]);

  return (
    <PanelSheet eyebrow="KNOWLEDGE" title="Folders on the left, " emphasis="the document on the right." onClose={onClose}>
      <div class="knowledge">
        <Tree knowledge={knowledge} state={state} status={status} chat={chat} />
        <div class="knowledge-preview">
          <Preview knowledge={knowledge} state={state} assistantName={assistantName} chat={chat} />
        </div>
      </div>
    </PanelSheet>
  );
}

interface TreeProps {
  knowledge: Knowledge;
  state: KnowledgeState;
  status: string;
  chat: ChatHandOver;
}

function Tree({ knowledge, state, status, chat }: TreeProps) {
  const chooser = useRef<HTMLInputElement>(null);
  const listed = listedEntries(state);
  const shown = shownEntry(state);
  const onChosen = (event: Event) => {
    const input = event.currentTarget as HTMLInputElement;
    const file = input.files?.[0];
    // Reset at once, so choosing the same file again still counts as a choice.
    input.value = '';
    if (file) void knowledge.upload(file);
  };
  return (
    <div class="knowledge-tree">
      {/* The entries scroll; the actions below them stay in reach however many there are. */}
      <div class="kt-entries">
        <label class="knowledge-search">
          <span aria-hidden="true">⌕</span>
          <input
            type="search"
            placeholder="Search entries and files…"
            value={state.searchText}
            onInput={(event) => knowledge.setSearchText(event.currentTarget.value)}
          />
        </label>
        <div class="kt-section">
          <span>⌄ FOLDERS</span>
          <span>2</span>
        </div>
        <TreeItem on={state.view === 'briefings'} tag={String(briefings(state.memories).length)} onClick={knowledge.showBriefings}>
          ▸ Briefings
        </TreeItem>
        <TreeItem on={state.view === 'vault'} tag="✓" onClick={knowledge.showVault}>
          ▸ Vault
        </TreeItem>
        <button class="kt-section" onClick={knowledge.showUnfiled}>
          <span>⌄ UNFILED</span>
          <span>{unfiled(state.memories).length}</span>
        </button>
        {state.view !== 'vault' &&
          (listed.length === 0 ? (
            <div class="kt-empty">{state.memoriesNote || 'Nothing here yet'}</div>
          ) : (
            listed.slice(0, LISTED_ENTRY_CAP).map((entry, index) => (
              <TreeItem
                key={`${index}:${entry.key}`}
                on={entry === shown}
                tag={isBriefing(entry) ? 'md' : 'note'}
                onClick={() => knowledge.selectEntry(entry.key)}
              >
                {`▪ ${entry.key || 'note'}`}
              </TreeItem>
            ))
          ))}
        <div class="kt-section">
          <span>⌄ UPLOADS</span>
          <span>{state.documents.length}</span>
        </div>
        <div class="kt-uploads">
          {state.uploadingName !== null && <div class="kt-uploading">{`⇡ Uploading ${state.uploadingName}…`}</div>}
          {state.documents.length === 0 ? (
            <div class="kt-empty">{state.documentsNote || 'No uploads yet'}</div>
          ) : (
            state.documents.map((doc, index) => (
              <TreeItem
                key={`${index}:${doc.name}`}
                on={state.view === 'docs' && state.selectedDocument === doc.name}
                tag={doc.kind}
                onClick={() => knowledge.openDocument(doc.name)}
              >
                {`▪ ${doc.name}`}
              </TreeItem>
            ))
          )}
        </div>
      </div>
      <input ref={chooser} type="file" accept={ACCEPTED_FILES} hidden onChange={onChosen} />
      <button class="kt-upload" onClick={() => chooser.current?.click()}>
        {state.uploadingName !== null ? '⇡ UPLOADING…' : '⇪ UPLOAD FILES'}
      </button>
      {status && <div class="kt-status">{status}</div>}
      <button class="kt-remember" onClick={() => chat.prepare('Remember this: ')}>
        ＋ REMEMBER
      </button>
      <div class="kt-foot">
        <div>{`${state.memories.length} ITEMS · ENCRYPTED LOCALLY`}</div>
        <div>VAULT SNAPSHOT 03:30 ✓ · 10 KEPT</div>
        <div>RECOVERY PHRASE ONLY WITH YOU</div>
      </div>
    </div>
  );
}

function TreeItem(props: { on: boolean; tag: string; onClick(): void; children: string }) {
  return (
    <button class={`kt-item${props.on ? ' on' : ''}`} onClick={props.onClick}>
      <span class="kt-name">{props.children}</span>
      <span class="kt-tag">{props.tag}</span>
    </button>
  );
}

interface PreviewProps {
  knowledge: Knowledge;
  state: KnowledgeState;
  assistantName: string;
  chat: ChatHandOver;
}

function Preview({ knowledge, state, assistantName, chat }: PreviewProps) {
  const name = state.selectedDocument;
  if (state.view === 'docs' && name !== null) {
    const size = state.documents.find((doc) => doc.name === name)?.size ?? 0;
    return (
      <article class="kn-card kn-doc">
        <div class="kn-doc-name">{name}</div>
        <div class="kn-line">{`DOCUMENT · ${documentSize(size)} · ${assistantName.toUpperCase()} CAN READ THIS VIA read_document`}</div>
        <div class="kn-doc-text">{previewExcerpt(state.previewText)}</div>
        <div class="kn-actions">
          <button class="dlg-btn dlg-accept" onClick={() => chat.prepare(`Read the document "${name}" and `)}>
            ASK ABOUT THIS
          </button>
          <button class="dlg-btn" onClick={() => void knowledge.remove(name)}>
            DELETE
          </button>
        </div>
      </article>
    );
  }
  if (state.view === 'vault') return <VaultCard />;
  const entry = shownEntry(state);
  if (entry) return <MemoryCard entry={entry} chat={chat} />;
  return (
    <div class="kn-hint">
      {`Select an entry to preview — or say "remember this: …" to ${assistantName}.`}
    </div>
  );
}

function MemoryCard({ entry, chat }: { entry: MemoryEntry; chat: ChatHandOver }) {
  const { key, text } = entry;
  return (
    <article class="kn-card">
      <h3 class="kn-title">{key || 'note'}</h3>
      <div class="kn-line">MEMORY · SEARCHABLE BY EVERY SPECIALIST</div>
      <div class="kn-text">{text}</div>
      <div class="kn-actions">
        <button class="dlg-btn dlg-accept" onClick={() => chat.prepare(`Tell me more about "${key}": `)}>
          ASK ABOUT THIS
        </button>
        <button class="dlg-btn" onClick={() => chat.send(`Forget this memory: "${key}: ${text.slice(0, FORGET_EXCERPT)}"`)}>
          FORGET
        </button>
      </div>
    </article>
  );
}

const VAULT_LINES: [string, string][] = [
  ['03:30', '     Nightly encrypted snapshot (AES-256) — last 10 versions kept'],
  ['RECOVERY', '  New laptop? Sign in + recovery phrase (12 words) and everything is back'],
  ['OFF-SITE', '  R2 sync ready — enable with the KESTO_R2_* keys'],
];

function VaultCard() {
  return (
    <article class="kn-card">
      <h3 class="kn-title">Vault</h3>
      <div class="kn-line">SECURITY &amp; RECOVERY</div>
      {VAULT_LINES.map(([label, text]) => (
        <div class="kn-vault-line" key={label}>
          <b>{label}</b>
          {text}
        </div>
      ))}
    </article>
  );
}
