import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { useFocusEntry } from '../../foundation/focusEntry';
import type { Automation } from '../../conversation/types';
import type { Specialist } from '../catalog';
import { teamChart, type CardPlace, type ChartSize } from './teamLayout';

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
  place: CardPlace;
  height: number;
  kind?: 'lead' | 'automation';
  onClick?(): void;
  onRemove?(): void;
}

// A card that opens something carries its name as a button, so the keyboard reaches it; a click
// anywhere on the card does the same.
function Card({ name, role, badge, footer, place, height, kind, onClick, onRemove }: CardProps) {
  return (
    <div
      class={`team-card${kind ? ` ${kind}` : ''}`}
      style={{ left: `${place.left}%`, top: `${place.top}px`, width: `${place.width}px`, height: `${height}px` }}
      onClick={(event) => {
        event.stopPropagation();
        onClick?.();
      }}
    >
      <div class="team-card-head">
        <span class="team-tile" />
        <span class="team-card-title">
          {onClick ? (
            <button type="button" class="team-card-open">
              <b>{name}</b>
            </button>
          ) : (
            <b>{name}</b>
          )}
          <span class="team-card-role">
            <small>{role}</small>
            <Badge {...badge} />
          </span>
        </span>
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

/** The chart's laid-out size (the zoom scales it afterwards), followed as the window changes. */
function useChartSize() {
  const chart = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState<ChartSize>({ width: window.innerWidth, height: window.innerHeight });
  useLayoutEffect(() => {
    const element = chart.current;
    if (!element) return;
    const measure = () => setSize({ width: element.offsetWidth, height: element.offsetHeight });
    measure();
    const watch = new ResizeObserver(measure);
    watch.observe(element);
    return () => watch.disconnect();
  }, []);
  return [chart, size] as const;
}

const working = (on: boolean) => ({ on, label: on ? 'WORKING' : 'IDLE' });

export function TeamOverlay(props: TeamOverlayProps) {
  const { team, automations, activeSpecialists, assistantName, zoom, formatTime } = props;
  const [chartRef, size] = useChartSize();
  const box = useFocusEntry<HTMLDivElement>();
  const chart = teamChart(team, automations, formatTime, size);
  const { chief, cardHeight } = chart;
  return (
    <div class="team-overlay" onClick={props.onClose} tabIndex={-1} ref={box}>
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
      <div class={`team-chart${chart.compact ? ' compact' : ''}`} ref={chartRef} style={{ transform: `scale(${zoom})` }}>
        <svg class="team-links" viewBox="0 0 100 100" preserveAspectRatio="none" aria-hidden="true">
          {chief && <path d={chief.path} class={activeSpecialists.has(chief.specialist.id) ? 'on' : ''} />}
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
          place={chart.lead}
          height={cardHeight}
          onClick={props.onCloseAll}
        />
        {chief && (
          <Card
            name={chief.specialist.name}
            role="priorities across all companies"
            badge={working(activeSpecialists.has(chief.specialist.id))}
            footer="◎ JUDGMENT · DAILY"
            place={chief}
            height={cardHeight}
            onClick={() => props.onOpenSpecialist(chief.specialist.id)}
          />
        )}
        {chart.members.map((member) => (
          <Card
            key={member.specialist.id}
            name={member.specialist.name}
            role={member.role}
            badge={working(activeSpecialists.has(member.specialist.id))}
            footer={member.footer}
            place={member}
            height={cardHeight}
            onClick={() => props.onOpenSpecialist(member.specialist.id)}
            onRemove={member.specialist.custom ? () => props.onRemove(member.specialist) : undefined}
          />
        ))}
        {chart.automations.map((card, i) => (
          <Card
            key={i}
            kind="automation"
            name={card.automation.name}
            role={card.role}
            badge={{ on: card.automation.enabled, label: card.automation.enabled ? 'ON' : 'PAUSED' }}
            footer={card.footer}
            place={card}
            height={cardHeight}
          />
        ))}
      </div>
      <div class="team-foot">CLICK A CARD FOR ITS DASHBOARD · ESC CLOSES</div>
    </div>
  );
}
