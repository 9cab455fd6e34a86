// One dashboard state and automation list shared by the window tests, read as the Bridge client reads them.
import { readAutomation, readBridgeState } from '../../services/records';

/** A state read from a partial reply; members left out read as missing. */
export const stateOf = (reply: object) => readBridgeState(reply);

export const STATE = stateOf({
  tandeo: {
    today: {
      current: { stars: 5160, stars_eur_estimate: 412.8, payment_requests_eur: 96, transactions: 143 },
      state_now: { active_subscriptions: 1284, active_agencies: 37, active_creator_accounts: 412 },
    },
    week: { change_pct: { stars: 12.5 } },
    month: { current: { stars: 111750, stars_eur_estimate: 8940 } },
  },
  trend: [{ eur: 300 }, { eur: 350 }, { eur: 325 }],
  mail: [
    {
      account: 'dorin@tandeo.app',
      unread: 5,
      items: [
        { from: 'Mara Visser <mara@accountancy.nl>', subject: 'March invoice — one question' },
        { from: '"Agency North" <hello@agencynorth.io>', subject: 'x'.repeat(60) },
        { from: 'A sender whose display name runs far too long <a@b.c>', subject: 'Hi' },
      ],
    },
    { account: 'dorin.private@gmail.com', items: [] },
  ],
  calendar: [
    { start: '2025-06-02T09:30', summary: 'Stand-up', location: 'Google Meet' },
    { error: 'token expired', summary: 'ignored' },
    { start: '', summary: 'All day' },
    { start: '2025-06-02T15:00' },
  ],
  alerts: [
    { tone: 'bad', text: 'Payout batch is late.' },
    { tone: 'info', text: 'Backup done.' },
  ],
  briefing: { text: '# Good morning\n**Revenue** up `3%`.', modified: '2025-06-02T08:01:12' },
  approvals: [{}, {}],
  sources: [
    { id: 'tandeo-db', name: 'Tandeo database', type: 'db', status: 'ok', detail: 'read-only role kesto_ro · 24 tables · answered in 38 ms' },
    { id: 'site', name: 'Site', business: 'Plumora', type: 'api', status: 'error', detail: 'HTTP 503' },
  ],
});

export const AUTOMATIONS = [
  { id: 'weekly', name: 'Weekly report', schedule: 'Mondays', enabled: false, last_status: 'ok' },
  {
    id: 'morning',
    name: 'Morning Briefing',
    schedule: 'every day at 08:00',
    enabled: true,
    last_run: '2025-06-02T08:00',
    last_status: 'ok',
    next_run: '2025-06-03T08:00',
  },
  { id: 'briefing-2', name: 'Second briefing', enabled: false },
].map(readAutomation);
