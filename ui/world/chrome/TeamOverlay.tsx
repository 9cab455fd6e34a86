import type { Automation } from '../../conversation/types';
import type { Specialist } from '../catalog';
import { teamChart } from './teamLayout';

export interface TeamOverlayProps {
  team: readonly Specialist[];
  automations: readonly Automation[];
  activeSpecialists: ReadonlySet<string>;
  assistantName: string;
  zoom: number;
  formatTime(text: string): string;
  onClose(): void;
  onCloseAll(): void;
  /** Closes the panel and opens the specialist. */
  onOpenSpecialist(id: string): void;
  onRemove(specialist: Specialist): void;
  onCreate(): void;
  onZoom(step: number): void;
}

function Badge({ on, label }: { on: boolean; label: string }) {
  return (
    <span class={`team-badge${on ? ' on' : ''}`}>
      <i />
      {label}
    </span>
  );
}

interface CardProps {
  name: string;
  role: string;
  badge: { on: boolean; label: string };
  footer: string;
  left: number;
  top: number;
  kind?: 'lead' | 'automation';
  onClick?(): void;
  onRemove?(): void;
}

function Card({ name, role, badge, footer, left, top, kind, onClick, onRemove }: CardProps) {
  return (
    <div
      class={`team-card${kind ? ` ${kind}` : ''}`}
      style={{ left: `${left}%`, top: `${top}%` }}
      onClick={(event) => {
        event.stopPropagation();
        onClick?.();
      }}
    >
      <div class="team-card-head">
        <span class="team-tile" />
        <span class="team-card-title">
          <b>{name}</b>
          <small>{role}</small>
        </span>
        <Badge {...badge} />
      </div>
      <div class="team-card-footer">{footer}</div>
      {onRemove && (
        <button
          class="team-remove"
          aria-label={`Remove ${name}`}
          onClick={(event) => {
            event.stopPropagation();
            onRemove();
          }}
        >
          ✕
        </button>
      )}
    </div>
  );
}

const working = (on: boolean) => ({ on, label: on ? 'WORKING' : 'IDLE' });

export function TeamOverlay(props: TeamOverlayProps) {
  const { team, automations, activeSpecialists, assistantName, zoom, formatTime } = props;
  const chart = teamChart(team, automations, formatTime);
  const { chief } = chart;
  return (
    <div class="team-overlay" onClick={props.onClose}>
      <div class="mint-grid" />
      <div
        class="team-create"
        onClick={(event) => {
          event.stopPropagation();
          props.onCreate();
        }}
      >
        <i />
        <span>Have {assistantName} create a new specialist or automation…</span>
        <b>↑</b>
      </div>
      <div class="team-zoom" onClick={(event) => event.stopPropagation()}>
        <button aria-label="Zoom out" onClick={() => props.onZoom(-0.1)}>
          −
        </button>
        <span>{Math.round(zoom * 100)}%</span>
        <button aria-label="Zoom in" onClick={() => props.onZoom(0.1)}>
          ＋
        </button>
      </div>
      <div class="team-chart" style={{ transform: `scale(${zoom})` }}>
        <svg class="team-links" viewBox="0 0 100 100" preserveAspectRatio="none" aria-hidden="true">
          {chief && <path d="M50 25 V34" class={activeSpecialists.has(chief.id) ? 'on' : ''} />}
          {chart.members.map((member) => (
            <path key={member.specialist.id} d={member.path} class={activeSpecialists.has(member.specialist.id) ? 'on' : ''} />
          ))}
          {chart.automations.map((card, i) => (
            <path key={i} d={card.path} />
          ))}
        </svg>
        <Card
          kind="lead"
          name={assistantName}
          role="lead · your one voice"
          badge={working(activeSpecialists.size > 0)}
          footer={`◍ ${chart.specialistCount} SPECIALISTS`}
          left={41}
          top={10}
          onClick={props.onCloseAll}
        />
        {chief && (
          <Card
            name={chief.name}
            role="priorities across all companies"
            badge={working(activeSpecialists.has(chief.id))}
            footer="◎ JUDGMENT · DAILY"
            left={41}
            top={31}
            onClick={() => props.onOpenSpecialist(chief.id)}
          />
        )}
        {chart.members.map(({ specialist, left, top, role, footer }) => (
          <Card
            key={specialist.id}
            name={specialist.name}
            role={role}
            badge={working(activeSpecialists.has(specialist.id))}
            footer={footer}
            left={left}
            top={top}
            onClick={() => props.onOpenSpecialist(specialist.id)}
            onRemove={specialist.custom ? () => props.onRemove(specialist) : undefined}
          />
        ))}
        {chart.automations.map(({ automation, left, role, footer }, i) => (
          <Card
            key={i}
            kind="automation"
            name={automation.name}
            role={role}
            badge={{ on: automation.enabled, label: automation.enabled ? 'ON' : 'PAUSED' }}
            footer={footer}
            left={left}
            top={88}
          />
        ))}
      </div>
      <div class="team-foot">CLICK A CARD FOR ITS DASHBOARD · ESC CLOSES</div>
    </div>
  );
}
