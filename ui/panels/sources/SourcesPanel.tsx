import type { ComponentChildren } from 'preact';
import { useEffect } from 'preact/hooks';
import { useSyncExternalStore } from '../../foundation/viewHooks';
import type { ConnectedSource } from '../../services/records';
import type { CatalogEntry } from '../../services/panelRecords';
import { PanelSheet } from '../sheet/PanelSheet';
import type { StatusLine } from '../statusLine';
import {
  CATEGORIES,
  connectedCount,
  lookOf,
  shownCatalog,
  shownSources,
  sourceTooltip,
  telegramShown,
  type CategoryFilter,
} from './sourceTiles';
import type { Sources } from './sourcesState';
import './sources.css';

export interface SourcesPanelProps {
  sources: Sources;
  connected: readonly ConnectedSource[];
  apiKey: string;
  assistantName: string;
  statusLine: StatusLine;
  openAddSource(): void;
  openTelegram(): void;
  onClose(): void;
}

export function SourcesPanel(props: SourcesPanelProps) {
  const { sources, connected, assistantName, statusLine } = props;
  const state = useSyncExternalStore(sources.subscribe, sources.snapshot);
  const status = useSyncExternalStore(statusLine.subscribe, statusLine.snapshot);
  useEffect(() => sources.loadCatalog(), [sources, props.apiKey]);

  const catalog = shownCatalog(state.catalog, state);
  const bar = (
    <>
      <label class="src-search">
        <span aria-hidden="true">⌕</span>
        <input type="search" placeholder="Search sources…" value={state.search} onInput={(event) => sources.setSearch(event.currentTarget.value)} />
      </label>
      <div class="src-tabs" role="tablist">
        <button role="tab" aria-selected={state.tab === 'browse'} class={state.tab === 'browse' ? 'on' : ''} onClick={() => sources.setTab('browse')}>
          BROWSE
        </button>
        <button role="tab" aria-selected={state.tab === 'connected'} class={state.tab === 'connected' ? 'on' : ''} onClick={() => sources.setTab('connected')}>
          {`CONNECTED (${connectedCount(state.catalog, connected)})`}
        </button>
      </div>
      <select class="src-category" aria-label="Category" value={state.category} onChange={(event) => sources.setCategory(event.currentTarget.value as CategoryFilter)}>
        <option value="All">ALL CATEGORIES</option>
        {CATEGORIES.map((category) => (
          <option key={category} value={category}>
            {category.toUpperCase()}
          </option>
        ))}
      </select>
    </>
  );
  const customSource = (
    <button class="src-custom" onClick={props.openAddSource}>
      ＋ CUSTOM SOURCE
    </button>
  );
  return (
    <PanelSheet
      eyebrow="SOURCES"
      title="Connect your platforms — "
      emphasis="your specialists handle the rest."
      subtitle={`${assistantName} reads freely, and never sends anything without your approval.`}
      bar={bar}
      actions={customSource}
      onClose={props.onClose}
    >
      <div class="src-grid">
        {shownSources(connected, state).map((source, index) => (
          <Tile
            key={`source:${index}:${source.id}`}
            colour="#7FE3B6"
            letter={source.name.charAt(0).toUpperCase()}
            name={source.name}
            tooltip={sourceTooltip(source.type)}
            connected
          >
            <button class="src-act" onClick={() => void sources.testSource(source.id)}>
              TEST
            </button>
            <button class="src-act" aria-label={`Disconnect ${source.name}`} onClick={() => void sources.disconnectSource(source.id, source.name)}>
              ✕
            </button>
          </Tile>
        ))}
        {telegramShown(state) && (
          <Tile
            colour="#2AABEE"
            letter="T"
            name="Telegram"
            tooltip="Briefing and approvals on your phone — click to open the Telegram channel."
            connected
            onClick={props.openTelegram}
          />
        )}
        {catalog.map((entry, index) => (
          <CatalogTile key={`mcp:${index}:${entry.name}`} entry={entry} sources={sources} connecting={state.connecting} />
        ))}
      </div>
      <div class="src-foot">
        {state.catalog.length === 0 && <div role="status">{state.catalogFailure || 'Loading catalog…'}</div>}
        {status && <div class="src-status">{status}</div>}
        {state.catalog.length > 0 && (
          <div>{`${state.catalog.length} integrations · official MCP servers, approved by Dure · missing an app? Say "connect <name>" to ${assistantName}.`}</div>
        )}
      </div>
    </PanelSheet>
  );
}

function CatalogTile({ entry, sources, connecting }: { entry: CatalogEntry; sources: Sources; connecting: string | null }) {
  const { name } = entry;
  const look = lookOf(name);
  return (
    <Tile colour={look.colour} letter={look.letter} name={name} tooltip={entry.description} connected={entry.installed}>
      {entry.installed ? (
        <>
          {entry.auth === 'oauth' && (
            <button class="src-act" onClick={() => void sources.login(name)}>
              LOGIN
            </button>
          )}
          <button class="src-act" aria-label={`Disconnect ${name}`} onClick={() => void sources.disconnect(name)}>
            ✕
          </button>
        </>
      ) : (
        <button class="src-act primary" disabled={connecting !== null} onClick={() => void sources.connect(entry)}>
          {connecting === name ? '…' : 'CONNECT'}
        </button>
      )}
    </Tile>
  );
}

interface TileProps {
  colour: string;
  letter: string;
  name: string;
  tooltip: string;
  connected: boolean;
  onClick?(): void;
  children?: ComponentChildren;
}

/** A tile that opens something is one button; a tile with actions holds them over its lower edge. */
function Tile({ colour, letter, name, tooltip, connected, onClick, children }: TileProps) {
  const face = (
    <>
      <div class="src-icon">{letter}</div>
      <div class="src-name">{name}</div>
      {connected && <span class="src-dot" role="img" aria-label="connected" />}
    </>
  );
  if (onClick) {
    return (
      <button class="src-tile" title={tooltip} style={{ '--tile': colour }} onClick={onClick}>
        {face}
      </button>
    );
  }
  return (
    <div class="src-tile" title={tooltip} style={{ '--tile': colour }}>
      {face}
      {children && <div class="src-actions">{children}</div>}
    </div>
  );
}
