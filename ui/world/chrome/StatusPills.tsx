import { WAKE_LISTENING } from '../../voice/wakeStatus';

export interface StatusPillsProps {
  company: string;
  showWake: boolean;
  assistantName: string;
  wakeStatus: string;
  detailed: boolean;
  connected: boolean;
  onToggleView(): void;
}

export function StatusPills(props: StatusPillsProps) {
  const { company, showWake, assistantName, wakeStatus, detailed, connected, onToggleView } = props;
  return (
    <div class="status-pills" data-kesto-drag-region>
      {company && (
        <span class="pill company-pill" title={company}>
          {company.toUpperCase()}
        </span>
      )}
      {showWake && (
        <span class={`pill wake-pill${wakeStatus === WAKE_LISTENING ? ' good' : ''}`} title={wakeStatus}>
          HEY {assistantName.toUpperCase()}
        </span>
      )}
      <button
        class="pill view-pill"
        title={detailed ? 'Switch to a clean world' : 'Show KPIs and labels'}
        onClick={onToggleView}
      >
        {detailed ? 'DETAILED' : 'SIMPLE'}
      </button>
      <span class={`pill core-pill${connected ? ' good' : ''}`}>{connected ? '● CORE' : '○ CORE'}</span>
    </div>
  );
}
