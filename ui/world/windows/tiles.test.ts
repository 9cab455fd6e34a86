import { describe, expect, it } from 'vitest';
import { readAutomation } from '../../services/records';
import { AUTOMATIONS, STATE, stateOf } from './fixture';
import { briefingAutomation, figureTiles, NO_STATE, type Tile, type TileInputs } from './tiles';

const inputs: TileInputs = {
  state: STATE,
  automations: AUTOMATIONS,
  awaiting: 3,
  working: 2,
  teamSize: 7,
  formatTime: (text) => `<${text}>`,
};
const empty: TileInputs = { ...inputs, state: NO_STATE, automations: [], awaiting: 0, working: 0 };

/** "LABEL value emphasis · detail", one per tile. */
const shown = (tiles: Tile[]) =>
  tiles.map((t) => `${t.label} ${t.value}${t.emphasis ? ` ${t.emphasis}` : ''} · ${t.detail}`);

describe('figure tiles', () => {
  it.each([
    [
      'financien',
      ['Revenue today €509 ▲ 12.5% · 5160 stars', 'This month €8,940 · 111750 stars', 'Transactions 143 · today', 'Subscriptions 1284 · active'],
      ['Revenue today €0.00 · 0 stars', 'This month — · 0 stars', 'Transactions 0 · today', 'Subscriptions — · active'],
    ],
    [
      'ops-tandeo',
      ['Agencies 37 · active', 'Creators 412 · accounts', 'Stars today 5160 · ', 'Alerts 2 · today'],
      ['Agencies — · active', 'Creators — · accounts', 'Stars today 0 · ', 'Alerts 0 · today'],
    ],
    [
      'communicatie',
      ['Unread 5 · 2 accounts', 'Calendar 2 · appointments', 'dorin 5 · unread', 'dorin.private 0 · unread'],
      ['Unread 0 · 0 accounts', 'Calendar 0 · appointments'],
    ],
    [
      'chief-of-staff',
      ['Awaiting you 3 · ', 'Automations 1 · active', 'Alerts 2 · ', 'Team 2/7 · working now'],
      ['Awaiting you 0 · ', 'Automations 0 · active', 'Alerts 0 · ', 'Team 0/7 · working now'],
    ],
    [
      'ochtendbriefing',
      ['Latest 08:01 ✓ · ', 'Next <2025-06-03T08:00> · ', 'Channels 2 · Telegram + app', 'Status ON · '],
      ['Latest — · ', 'Next — · ', 'Channels 2 · Telegram + app', 'Status OFF · '],
    ],
    ['ops-plumora', [], []],
    ['legal', [], []],
  ])('%s from a full state and from none', (id, full, fallback) => {
    expect(shown(figureTiles(id, inputs))).toEqual(full);
    expect(shown(figureTiles(id, empty))).toEqual(fallback);
  });

  it('says "account" for exactly one mail account', () => {
    const one = { ...inputs, state: stateOf({ mail: [{ account: 'solo@x.nl', unread: 1 }] }) };
    expect(figureTiles('communicatie', one)[0].detail).toBe('1 account');
  });

  it('finds the briefing automation by the first name that mentions it in any case', () => {
    expect(briefingAutomation(AUTOMATIONS)?.id).toBe('morning');
    expect(briefingAutomation([{ name: 'Weekly report' }, {}].map(readAutomation))).toBeUndefined();
  });
});
