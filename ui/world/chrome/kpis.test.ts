import { describe, expect, it } from 'vitest';
import { readBridgeState } from '../../services/records';
import { kpiCells } from './kpis';

describe('KPI strip', () => {
  it('shows dashes and zeros before any state arrived', () => {
    const cells = kpiCells(null, 0);
    expect(cells.map((c) => [c.value, c.emphasis, c.valueWarn ?? false])).toEqual([
      ['—', undefined, false],
      ['—', undefined, false],
      ['0', undefined, false],
      ['0', undefined, false],
    ]);
  });

  it('adds up revenue and unread mail, and marks what awaits', () => {
    const state = readBridgeState({
      tandeo: {
        today: { current: { stars_eur_estimate: 10, payment_requests_eur: 2.5 } },
        month: { current: { stars_eur_estimate: 1234.5 } },
        week: { change_pct: { stars: 12.5 } },
      },
      mail: [{ unread: 3 }, { account: 'no count' }, { unread: 4 }],
    });
    const cells = kpiCells(state, 2);
    expect(cells.map((c) => [c.label, c.value, c.emphasis, c.valueWarn ?? false])).toEqual([
      ['Revenue today', '€12.50', '▲ 12.5%', false],
      ['Month', '€1,235', undefined, false],
      ['Mail', '7', 'unread', false],
      ['Awaiting you', '2', undefined, true],
    ]);
    expect(cells.map((c) => c.target)).toEqual([{ focus: 'financien' }, { focus: 'financien' }, { focus: 'communicatie' }, 'inbox']);
  });

  it('counts a state without figures as zero revenue', () => {
    expect(kpiCells(readBridgeState({}), 0)[0].value).toBe('€0.00');
  });
});
