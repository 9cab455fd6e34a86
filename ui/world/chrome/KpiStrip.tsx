import type { KpiCell } from './kpis';

export interface KpiStripProps {
  cells: KpiCell[];
  /** Under an open panel: out of the keyboard's way, as it is out of sight. */
  covered: boolean;
  onCell(cell: KpiCell): void;
}

export function KpiStrip({ cells, covered, onCell }: KpiStripProps) {
  return (
    <div class="kpi-strip" inert={covered}>
      {cells.map((cell) => (
        <button key={cell.label} class="kpi-cell" onClick={() => onCell(cell)}>
          <span class="kpi-label">{cell.label}</span>
          <span class={`kpi-value num${cell.valueWarn ? ' warn' : ''}`}>
            {cell.value}
            {cell.emphasis && <em class={`kpi-emphasis ${cell.emphasisTone ?? 'good'}`}>{cell.emphasis}</em>}
          </span>
        </button>
      ))}
    </div>
  );
}
