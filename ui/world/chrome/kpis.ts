// The four figures of the KPI strip.
import { formatChange, formatMoney } from '../../services/format';
import { revenueToday, unreadMail, type BridgeState } from '../../services/records';

export interface KpiCell {
  label: string;
  value: string;
  /** Shown small after the value. */
  emphasis?: string;
  emphasisTone?: 'good' | 'warn';
  valueWarn?: boolean;
  target: { focus: string } | 'inbox';
}

/** Unread mail over all accounts. */
export function kpiCells(state: BridgeState | null, awaiting: number): KpiCell[] {
  const unread = unreadMail(state);
  const change = formatChange(state?.tandeo.week.change_pct.stars);
  return [
    {
      label: 'Revenue today',
      value: state ? formatMoney(revenueToday(state)) : '—',
      ...(change && { emphasis: change, emphasisTone: 'good' as const }),
      target: { focus: 'financien' },
    },
    {
      label: 'Month',
      value: formatMoney(state?.tandeo.month.current.stars_eur_estimate),
      target: { focus: 'financien' },
    },
    {
      label: 'Mail',
      value: String(unread),
      ...(unread > 0 && { emphasis: 'unread', emphasisTone: 'warn' as const }),
      target: { focus: 'communicatie' },
    },
    { label: 'Awaiting you', value: String(awaiting), valueWarn: awaiting > 0, target: 'inbox' },
  ];
}
