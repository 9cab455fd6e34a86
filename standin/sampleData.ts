import { daysAgo, localMinutesFromNow, localStamp } from './clock.ts';

export interface Source {
  id: string;
  name: string;
  business: string;
  type: string;
  status: string;
  detail: string;
}

export interface Automation {
  id: string;
  name: string;
  schedule: string;
  enabled: boolean;
  last_run: string;
  last_status: string;
  next_run: string;
}

export interface RunRecord {
  name: string;
  status: string;
  start: string;
  dur: number;
  error?: string;
}

export interface Goal {
  goal: string;
  status: string;
  /** Missing on a goal the Bridge does not count turns for. */
  turns_used?: number;
  max_turns?: number;
}

export interface Connector {
  name: string;
  description: string;
  installed: boolean;
  auth?: string;
  needs: string[];
}

export interface StoredDocument {
  name: string;
  kind: string;
  size: number;
  content: Buffer;
}

export interface CustomSpecialist {
  id: string;
  name: string;
  desc: string;
  palette: string[];
}

export type Mission = Record<string, unknown> & { id: string; created: string };

/** Everything the Bridge keeps; changed in place by the API for the life of the process. */
export interface BridgeData {
  /** The gathered part of GET /state; `sources` and `approvals` are added from their own lists. */
  dashboard: Record<string, unknown>;
  sources: Source[];
  approvals: Array<{ id: string; description: string; via: string }>;
  automations: Automation[];
  runs: RunRecord[];
  goals: Goal[];
  rules: string[];
  connectors: Connector[];
  memories: Array<{ key: string; text: string }>;
  documents: StoredDocument[];
  specialists: CustomSpecialist[];
  missions: Mission[];
  appConfig: Record<string, unknown>;
}

const TREND_EUR = [286.4, 301.2, 295.8, 322.5, 340.1, 318.9, 356.3, 372.0, 349.6, 381.2, 395.7, 388.4, 402.9, 508.8];

function dashboard(now: Date): Record<string, unknown> {
  return {
    tandeo: {
      today: {
        current: { stars: 5160, stars_eur_estimate: 412.8, payment_requests_eur: 96, transactions: 143 },
        state_now: { active_subscriptions: 1284, active_agencies: 37, active_creator_accounts: 412 },
      },
      week: { current: { stars: 31240 }, change_pct: { stars: 12.5 } },
      month: { current: { stars: 111750, stars_eur_estimate: 8940 } },
    },
    trend: TREND_EUR.map((eur, i) => ({
      day: localStamp(daysAgo(TREND_EUR.length - 1 - i, 0, 0, now)).slice(0, 10),
      eur,
    })),
    mail: [
      {
        account: 'dorin@tandeo.app',
        unread: 5,
        items: [
          { from: 'Mara Visser <mara@accountancy.nl>', subject: 'March invoice — one question', date: localMinutesFromNow(-42, now) },
          { from: 'Stripe <notifications@stripe.com>', subject: 'Your payout is on the way', date: localMinutesFromNow(-130, now) },
          { from: 'Agency North <hello@agencynorth.io>', subject: 'Three new creators this week', date: localMinutesFromNow(-300, now) },
        ],
      },
      {
        account: 'dorin.private@gmail.com',
        unread: 2,
        items: [
          { from: 'Jonas <jonas@example.org>', subject: 'Dinner on Friday?', date: localMinutesFromNow(-75, now) },
          { from: 'Bank <no-reply@bank.example>', subject: 'Monthly statement available', date: localMinutesFromNow(-1500, now) },
          { from: '<orders@shop.example>', subject: 'Your order has shipped', date: localMinutesFromNow(-1620, now) },
          { from: 'Ann Lee <ann@example.org>', date: localMinutesFromNow(-1700, now) },
        ],
      },
    ],
    calendar: [
      { start: localMinutesFromNow(45, now), summary: 'Stand-up with the Tandeo team', location: 'Google Meet' },
      { start: localMinutesFromNow(240, now), summary: 'Call with payments provider' },
      { start: localMinutesFromNow(1500, now), summary: 'Agency review', location: 'Office, Utrecht' },
      { error: 'calendar dorin.private@gmail.com: token expired' },
    ],
    alerts: [
      { tone: 'bad', text: 'Payout batch for 2 agencies is 2 days late.' },
      { tone: 'info', text: 'Database backup finished in 4 min.' },
    ],
    briefing: {
      text:
        '# Good morning, Dorin\n\n**Revenue** yesterday: €402.90 (`+3.7%`).\n\n' +
        '## Awaiting you\n* Reply to the accountant about the March invoice\n* 2 approvals on Telegram\n\n' +
        '**The one thing today:** clear the late payout batch.',
      modified: localMinutesFromNow(-180, now),
    },
  };
}

function automations(now: Date): Automation[] {
  const at = (days: number, h: number, m: number) => localStamp(daysAgo(days, h, m, now)).slice(0, 16);
  return [
    { id: 'morning-briefing', name: 'Morning briefing', schedule: 'every day at 08:00', enabled: true, last_run: at(0, 8, 0), last_status: 'ok', next_run: at(-1, 8, 0) },
    { id: 'inbox-monitor', name: 'Inbox monitor', schedule: 'every 30 minutes', enabled: true, last_run: localMinutesFromNow(-10, now), last_status: 'ok', next_run: localMinutesFromNow(20, now) },
    { id: 'weekly-report', name: 'Weekly revenue report', schedule: 'Mondays at 09:00', enabled: true, last_run: at(3, 9, 0), last_status: 'ok', next_run: at(-4, 9, 0) },
    { id: 'payout-watch', name: 'Payout watch', schedule: 'every 2 hours', enabled: false, last_run: at(1, 16, 0), last_status: 'error', next_run: '' },
  ];
}

/** Today's runs hold one of every kind the work panel tells apart: a briefing, a monitor, a failure,
 * one still running, and a success of over a minute. */
function runs(now: Date): RunRecord[] {
  const at = (days: number, h: number, m: number) => localStamp(daysAgo(days, h, m, now));
  return [
    { name: 'Summarize my mail', status: 'completed', start: at(0, 7, 5), dur: 125 },
    { name: 'Morning briefing', status: 'completed', start: at(0, 8, 0), dur: 48 },
    { name: 'Inbox monitor', status: 'completed', start: at(0, 8, 30), dur: 4 },
    { name: 'Payout watch', status: 'failed', start: at(0, 9, 40), dur: 7, error: 'business_sql: connection refused' },
    { name: 'Competitor scan', status: 'running', start: at(0, 10, 30), dur: 0 },
    { name: 'Payout watch', status: 'failed', start: at(1, 16, 0), dur: 0 },
    { name: 'Morning briefing', status: 'completed', start: at(1, 8, 0), dur: 52 },
    { name: 'Weekly revenue report', status: 'completed', start: at(3, 9, 0), dur: 95 },
    { name: 'Morning briefing', status: 'completed', start: at(6, 8, 0), dur: 44 },
    { name: 'Quarterly plan draft', status: 'completed', start: at(12, 14, 0), dur: 310 },
  ];
}

function missions(now: Date): Mission[] {
  const created = localStamp(daysAgo(2, 10, 15, now));
  const t = (m: number) => localStamp(new Date(daysAgo(2, 10, 15, now).getTime() + m * 60_000));
  return [
    {
      id: 'm-1001',
      created,
      brief: 'Write a one-page investor update for May.',
      business: 'Tandeo',
      title: 'Investor update May',
      status: 'done',
      phase: 'done',
      plan: {
        title: 'Investor update May',
        summary: 'Figures first, then agencies, then the one risk.',
        deliverable: 'markdown document',
        researcher: 'Collect May revenue and subscription figures.',
        strategist: null,
        builder: 'Write the one-page update.',
        reviewer: 'Check figures and tone.',
      },
      roles: {
        researcher: { status: 'done', task: 'Collect May revenue and subscription figures.', output: 'Revenue €8,940; 1,284 subscriptions.', started: t(1), ended: t(3) },
        strategist: { status: 'skipped', task: null, output: '' },
        builder: { status: 'done', task: 'Write the one-page update.', output: '# Investor update May\n\nRevenue grew 12.5%.', started: t(3), ended: t(6) },
        reviewer: { status: 'done', task: 'Check figures and tone.', output: 'Fine.\n\n## Final deliverable\n\n# Investor update May\n\nRevenue grew 12.5%.', started: t(6), ended: t(8) },
      },
      log: [
        { t: t(0), who: 'orchestrator', text: 'planning' },
        { t: t(1), who: 'orchestrator', text: 'plan: Figures first, then agencies, then the one risk.' },
        { t: t(9), who: 'orchestrator', text: 'delivered' },
      ],
      deliverable: '# Investor update May\n\nRevenue grew 12.5%.',
      summary: 'The update is ready; send it before Friday.',
      error: null,
    },
  ];
}

export function createSampleData(now = new Date()): BridgeData {
  return {
    dashboard: dashboard(now),
    sources: [
      { id: 'tandeo-db', name: 'Tandeo database', business: 'Tandeo', type: 'db', status: 'ok', detail: 'read-only role kesto_ro · 24 tables · answered in 38 ms' },
      { id: 'google-work', name: 'dorin@tandeo.app', business: 'Tandeo', type: 'google', status: 'ok', detail: 'mail, calendar and drive scopes' },
      { id: 'plumora-api', name: 'Plumora API', business: 'Plumora', type: 'api', status: 'error', detail: 'HTTP 503 from https://api.plumora.example/v1/health' },
    ],
    approvals: [
      { id: 'tg-1', description: 'Send the weekly report to the finance group', via: 'telegram' },
      { id: 'tg-2', description: 'Reply to Agency North', via: 'telegram' },
    ],
    automations: automations(now),
    runs: runs(now),
    goals: [
      { goal: 'Reach €10,000 revenue this month', status: 'active', turns_used: 6, max_turns: 20 },
      { goal: 'Answer every agency mail within a day', status: 'paused' },
    ],
    rules: ['gmail_search *', 'business_sql SELECT *', 'telegram_send --chat briefing *'],
    connectors: [
      { name: 'stripe', description: 'Payments, payouts and invoices', installed: false, needs: ['STRIPE_SECRET_KEY'] },
      { name: 'notion', description: 'Pages and databases in your workspace', installed: false, auth: 'oauth', needs: [] },
      { name: 'linear', description: 'Issues and projects', installed: true, auth: 'oauth', needs: [] },
      { name: 'sentry', description: 'Errors and performance of your apps', installed: false, needs: ['SENTRY_AUTH_TOKEN', 'SENTRY_ORG'] },
      { name: 'github', description: 'Repositories, issues and pull requests', installed: true, needs: ['GITHUB_TOKEN'] },
      { name: 'todoist', description: 'Tasks and projects', installed: false, needs: [] },
      { name: 'acme-db', description: 'In-house reporting database', installed: false, needs: [] },
    ],
    memories: [
      { key: 'user.preferences.reports', text: 'Dorin likes reports short: figures first, then one line of advice.' },
      { key: 'business.tandeo.goal', text: 'Monthly revenue goal for Tandeo is €10,000.' },
      { key: 'people.accountant', text: 'Mara Visser handles the books; prefers mail over calls.' },
      { key: 'briefing.morning', text: 'Morning briefing: revenue first, then mail that needs an answer, then the calendar.' },
      { key: 'Briefing.weekly', text: 'Weekly briefing on Monday: the week in figures and three priorities.' },
      { key: '', text: 'Tax return for Tandeo is due at the end of the quarter.' },
      // A long tail of daily notes, more than the knowledge tree lists at once.
      ...Array.from({ length: 64 }, (_, i) => ({
        key: `journal.day-${String(i + 1).padStart(2, '0')}`,
        text: `Day ${i + 1}: ${i % 2 ? 'quiet day, mostly reporting.' : 'two agency calls and a pricing test.'}`,
      })),
    ],
    documents: [
      { name: 'pricing-notes.md', kind: 'md', size: 0, content: Buffer.from('# Pricing notes\n\nStars convert at €0.08 each.\n') },
      { name: 'agency-contract.pdf', kind: 'pdf', size: 0, content: Buffer.from('%PDF-1.4\n%standin\n') },
      { name: 'kpis-2025.csv', kind: 'csv', size: 0, content: Buffer.from('month,revenue\n2025-04,8120\n2025-05,8940\n') },
    ].map((doc) => ({ ...doc, size: doc.content.length })),
    specialists: [
      {
        id: 'plumora-growth',
        name: 'Plumora Growth',
        desc: 'Watches Plumora sign-ups and retention. Flags weeks that fall behind.',
        palette: ['#F2C46F', '#2A1E0B'],
      },
    ],
    missions: missions(now),
    appConfig: { userName: 'Dorin', assistantName: 'Kesto', onboarded: true, mode: 'business', company: 'Tandeo', specialists: {} },
  };
}
