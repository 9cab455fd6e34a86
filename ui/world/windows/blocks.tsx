// The pieces specialist windows are built from. Texts from the Bridge go in as text, never markup.
import type { ComponentChildren } from 'preact';
import { useEffect, useRef } from 'preact/hooks';
import type { Automation, BridgeState } from '../../services/records';
import { abilityLines, quickActions } from '../catalogTexts';
import { fitToDisplay } from '../chrome/orbWave';
import { ApprovalButtons, MoreWaiting, type ApprovalProps } from '../../conversation/ApprovalButtons';
import { oldestWaiting, type WaitingApprovals } from '../../conversation/approvals';
import { activityRows, automationDetail, type Row } from './rows';
import { drawSparkline } from './sparkline';
import type { Tile } from './tiles';

export const Section = ({ children }: { children: ComponentChildren }) => <h3 class="fw-section">{children}</h3>;

export const Cell = ({ children, class: extra }: { children: ComponentChildren; class?: string }) => (
  <div class={extra ? `fw-cell ${extra}` : 'fw-cell'}>{children}</div>
);

export const Dim = ({ children }: { children: ComponentChildren }) => <div class="fw-dim">{children}</div>;

export function Rows({ rows }: { rows: readonly Row[] }) {
  return (
    <div class="fw-rows">
      {rows.map((row, i) => (
        <div class="fw-row" key={i}>
          <span class="fw-marker">{row.marker}</span>
          <span class="fw-row-text">
            <b>{row.lead}</b>
            {row.text}
          </span>
        </div>
      ))}
    </div>
  );
}

export function TileGrid({ tiles, columns = 4 }: { tiles: readonly Tile[]; columns?: number }) {
  return (
    <div class="fw-tiles" style={{ gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))` }}>
      {tiles.map((tile, i) => (
        <div class="fw-tile" key={i}>
          <div class="fw-tile-label">{tile.label}</div>
          <div class="fw-tile-value num">
            {tile.value}
            {tile.emphasis && <em class="fw-tile-emphasis">{tile.emphasis}</em>}
          </div>
          <div class="fw-tile-detail">{tile.detail}</div>
        </div>
      ))}
    </div>
  );
}

export function About({ id }: { id: string }) {
  return (
    <>
      <Section>About this specialist</Section>
      <Cell>
        {abilityLines(id).map((line) => (
          <div key={line}>· {line}</div>
        ))}
      </Cell>
    </>
  );
}

export function QuickActions({ id, onAction }: { id: string; onAction(prompt: string): void }) {
  return (
    <div class="fw-actions">
      {quickActions(id).map((action) => (
        <button type="button" class="fw-action" key={action.label} onClick={() => onAction(action.prompt)}>
          {action.label}
          <small>{action.sub}</small>
        </button>
      ))}
    </div>
  );
}

/** The oldest waiting approval with its buttons, and how many more wait; nothing when none waits. */
export function ApprovalCell({ approvals, onAnswer }: { approvals: WaitingApprovals; onAnswer: ApprovalProps['onAnswer'] }) {
  const waiting = oldestWaiting(approvals);
  if (!waiting) return null;
  return (
    <Cell class="fw-approval">
      <b>{waiting.approval.description}</b>
      <Dim>approval needed — also via Telegram or by voice ("yes"/"no")</Dim>
      <ApprovalButtons approval={waiting.approval} onAnswer={onAnswer} denyLabel="No" />
      <MoreWaiting more={waiting.more} />
    </Cell>
  );
}

/** Section "Awaiting you" with the approval cell, while an approval waits. */
export function AwaitingYou(props: Parameters<typeof ApprovalCell>[0]) {
  if (props.approvals.length === 0) return null;
  return (
    <>
      <Section>Awaiting you</Section>
      <ApprovalCell {...props} />
    </>
  );
}

export function ActivityFeed({ state }: { state: BridgeState }) {
  const rows = activityRows(state);
  return rows.length > 0 ? <Rows rows={rows} /> : <Dim>No activity yet today.</Dim>;
}

export interface AutomationRowProps {
  automation: Automation;
  formatTime(text: string): string;
  onRun(automation: Automation): void;
  onSwitch(automation: Automation): void;
}

export function AutomationRow({ automation, formatTime, onRun, onSwitch }: AutomationRowProps) {
  const on = automation.enabled;
  return (
    <div class="fw-auto">
      <div class="fw-auto-text">
        <div class="fw-auto-name">{automation.name}</div>
        <div class="fw-auto-detail">{automationDetail(automation, formatTime)}</div>
      </div>
      {on && (
        <button type="button" class="fw-run" title="Run now" aria-label="Run now" onClick={() => onRun(automation)}>
          ▶
        </button>
      )}
      <button
        type="button"
        role="switch"
        aria-checked={on}
        class={`fw-switch${on ? ' on' : ''}`}
        title={on ? 'Pause' : 'Resume'}
        aria-label={on ? 'Pause' : 'Resume'}
        onClick={() => onSwitch(automation)}
      />
    </div>
  );
}

/** Redrawn at every render, so a new trend or colour shows at once. */
export function Sparkline({ values, colour }: { values: readonly number[]; colour: string }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const surface = canvas.current;
    const context = surface?.getContext('2d');
    if (!surface || !context) return;
    fitToDisplay(surface);
    drawSparkline(context, values, colour, surface.width, surface.height);
  });
  return <canvas class="fw-sparkline" ref={canvas} />;
}
