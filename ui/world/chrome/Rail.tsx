import { Icon } from './icons';

/** The rail's panel buttons, top to bottom; settings has its own button below them. */
export const RAIL_PANELS = ['team', 'operator', 'work', 'sources', 'knowledge', 'inbox'] as const;
export type RailPanelId = (typeof RAIL_PANELS)[number];

const TOOLTIPS: Record<RailPanelId, string> = {
  team: 'Team',
  operator: 'Operator',
  work: 'Work',
  sources: 'Sources',
  knowledge: 'Knowledge',
  inbox: 'Inbox',
};

export interface RailProps {
  /** The open panel, a rail panel or another (settings), which lights no rail button. */
  openPanel: string | null;
  worldBare: boolean;
  awaiting: number;
  onWorld(): void;
  onPanel(id: RailPanelId): void;
  onSettings(): void;
}

export function Rail({ openPanel, worldBare, awaiting, onWorld, onPanel, onSettings }: RailProps) {
  return (
    <nav class="rail" data-kesto-drag-region>
      <div class="rail-logo">K</div>
      <button class={`rail-btn${worldBare ? ' on' : ''}`} title="World" aria-label="World" onClick={onWorld}>
        <Icon name="world" />
      </button>
      {RAIL_PANELS.map((id) => (
        // The inbox's count stands beside its button, out of the button's name.
        <span key={id} class="rail-slot">
          <button
            class={`rail-btn${openPanel === id ? ' on' : ''}`}
            title={TOOLTIPS[id]}
            aria-label={TOOLTIPS[id]}
            onClick={() => onPanel(id)}
          >
            <Icon name={id} />
          </button>
          {id === 'inbox' && awaiting > 0 && (
            <span class="rail-badge" aria-hidden="true">
              {awaiting}
            </span>
          )}
        </span>
      ))}
      <div class="rail-spacer" />
      <button
        class={`rail-btn${openPanel === 'settings' ? ' on' : ''}`}
        title="Settings"
        aria-label="Settings"
        onClick={onSettings}
      >
        <Icon name="settings" />
      </button>
    </nav>
  );
}
