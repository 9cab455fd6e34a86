import type { KpiCell } from './kpis';

export function KpiStrip({ cells, onCell }: { cells: KpiCell[]; onCell(cell: KpiCell): void }) {
  return (
    <div class="kpi-strip">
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
