// The specialist team: who exists, how each looks and what each can be asked. Plain data plus
// the lookups every view shares; the custom part of the team lives in customSpecialists.ts.

export interface Specialist {
  readonly id: string;
  readonly name: string;
  readonly hue: number;
  /** Lit colour, then shadow colour; the lit one is also the window colour. */
  readonly palette?: readonly [string, string];
  readonly desc: string;
  /** Announced but not working yet: smaller, fainter, cannot be opened. */
  readonly dim?: boolean;
  readonly custom?: boolean;
}

export const BUILT_IN_SPECIALISTS: readonly Specialist[] = [
  {
    id: 'financien',
    name: 'Finance',
    hue: 145,
    palette: ['#7FE3A7', '#0E2A1A'],
    desc: 'Revenue, MRR, goals, and comparisons across all your businesses. Reads Tandeo (Telegram Stars); Plumora and banking later.',
  },
  {
    id: 'ops-tandeo',
    name: 'Ops · Tandeo',
    hue: 200,
    palette: ['#9FF0C0', '#0C2416'],
    desc: 'Agencies, creators, subscriptions, support tickets, payouts, and security alerts for Tandeo.',
  },
  {
    id: 'ops-plumora',
    name: 'Ops · Plumora',
    hue: 280,
    palette: ['#8CE8B2', '#0D2818'],
    desc: 'User growth, content, CCBill status, and server errors for Plumora.',
  },
  {
    id: 'communicatie',
    name: 'Communications',
    hue: 35,
    palette: ['#6FDC9B', '#0B2114'],
    desc: 'Mail triage across all your Google accounts, draft replies, calendar, and your task list.',
  },
  {
    id: 'chief-of-staff',
    name: 'Chief of Staff',
    hue: 0,
    palette: ['#B9F4D1', '#102418'],
    desc: 'Decides what matters most right now across all your businesses and guards deadlines.',
  },
  {
    id: 'ochtendbriefing',
    name: 'Briefing',
    hue: 50,
    palette: ['#5FF29E', '#0C4A27'],
    desc: 'Every morning at 08:00: status, what awaits you, numbers per business, calendar, and the one thing for today.',
  },
  {
    id: 'systeem',
    name: 'System & Security',
    hue: 190,
    dim: true,
    desc: 'Uptime, backups, expiring keys and domains, Kesto itself. (phase 2)',
  },
  { id: 'marketing', name: 'Marketing', hue: 320, dim: true, desc: 'YouTube, Meta Ads, more later. (phase 2)' },
  { id: 'sales', name: 'Sales & Clients', hue: 90, dim: true, desc: 'Leads, quotes, custom-build requests. (phase 3)' },
  {
    id: 'legal',
    name: 'Legal & Documents',
    hue: 230,
    dim: true,
    desc: 'Contracts, open legal items, Drive documents. (phase 3)',
  },
];

const CARD_TAGS: Readonly<Record<string, readonly string[]>> = {
  financien: ['TDO', '€'],
  'ops-tandeo': ['TDO', 'DB'],
  'ops-plumora': ['—'],
  communicatie: ['GM', 'TG'],
  ochtendbriefing: ['ALL'],
};

/** Tags for the footer of a team card; empty when the specialist has none. */
export function cardTags(id: string): readonly string[] {
  return CARD_TAGS[id] ?? [];
}

export interface QuickAction {
  readonly label: string;
  readonly sub: string;
  /** Empty: the button opens the add-source form instead of sending. */
  readonly prompt: string;
}

const QUICK_ACTIONS: Readonly<Record<string, readonly QuickAction[]>> = {
  financien: [
    {
      label: 'How are we doing?',
      sub: 'revenue today, this month, and comparison',
      prompt: 'How are we doing financially? Compare today and this month with previous periods.',
    },
    {
      label: 'Create weekly report',
      sub: 'revenue and trend, also to Telegram',
      prompt: 'Create a weekly report of Tandeo revenue and also send it to Telegram.',
    },
    {
      label: 'Check payouts',
      sub: 'walk through the agencies',
      prompt: 'Check whether there are outstanding or unusual payouts in Tandeo.',
    },
  ],
  'ops-tandeo': [
    {
      label: 'Tandeo status',
      sub: 'agencies, creators, tickets',
      prompt: 'Give me the current status of Tandeo: agencies, creators, subscriptions, and anything notable.',
    },
    {
      label: 'Database health',
      sub: 'errors and slow queries',
      prompt: 'Check the health of the Tandeo database and report anything notable.',
    },
  ],
  'ops-plumora': [{ label: 'Connect Plumora', sub: 'via Sources, read-only', prompt: '' }],
  communicatie: [
    {
      label: 'Summarize my mail',
      sub: 'urgent first, with a proposal',
      prompt: 'Summarize my unread mail across all accounts, urgent first, with a proposal per email.',
    },
    {
      label: 'Write a reply',
      sub: 'draft for the top email',
      prompt: 'Write a draft reply for the most important unread email.',
    },
    {
      label: "What's on the calendar?",
      sub: 'today and tomorrow',
      prompt: 'What is on my calendar today and tomorrow?',
    },
  ],
  'chief-of-staff': [
    {
      label: 'What matters most right now?',
      sub: 'across all businesses',
      prompt: 'What is the most important thing to do right now, across all my businesses? Be concrete.',
    },
    {
      label: 'Plan my day',
      sub: 'ordered with time blocks',
      prompt: 'Plan my day: put the most important tasks in a logical order with time blocks.',
    },
  ],
  ochtendbriefing: [
    {
      label: 'Run the briefing now',
      sub: 'fresh status of today',
      prompt: 'Create a fresh briefing now following the morning-briefing skill and deliver it in the app.',
    },
    { label: 'Read the latest aloud', sub: 'audio in the app', prompt: 'Read the latest morning briefing aloud.' },
  ],
};

export function quickActions(id: string): readonly QuickAction[] {
  return QUICK_ACTIONS[id] ?? [];
}

/** The example offered in a specialist's empty chat. */
export function chatExample(id: string): string {
  return quickActions(id)[0]?.label ?? 'How are we doing?';
}

const ABILITY_LINES: Readonly<Record<string, readonly string[]>> = {
  financien: [
    'Reads revenue and transactions directly from your connected databases — always read-only.',
    'Compares today with last week and guards your monthly goal.',
    'Creates reports and sends them to Telegram on request.',
  ],
  'ops-tandeo': [
    'Tracks Tandeo agencies, creators, subscriptions, and support tickets.',
    'Monitors database health and reports errors or slow queries.',
    'Can never change anything: the connection is read-only.',
  ],
  'ops-plumora': [
    'Will track Plumora user growth, content, and CCBill status.',
    'Reports server errors and anything notable in the morning briefing.',
    'Becomes active as soon as you connect the Plumora database via Sources.',
  ],
  communicatie: [
    'Reads mail across all your Google accounts and prepares draft replies.',
    'Never sends anything without your approval — here or via Telegram.',
    'Keeps track of your calendar and includes appointments in the briefing.',
  ],
  'chief-of-staff': [
    'Looks across all your businesses and decides what matters most right now.',
    'Guards deadlines and flags whatever is blocked.',
    'Distributes work across the other specialists.',
  ],
  ochtendbriefing: [
    'Creates the briefing every morning at 08:00: numbers, mail, calendar, and focus.',
    'Delivers text and audio, on Telegram and in the app.',
    'Laptop closed at 08:00? Then the briefing arrives the moment you open it.',
  ],
};

export function abilityLines(id: string): readonly string[] {
  return ABILITY_LINES[id] ?? [];
}

export interface CustomPrompt {
  readonly label: string;
  readonly prompt: string;
}

export const CUSTOM_PROMPTS: readonly CustomPrompt[] = [
  { label: 'Brief me — status now', prompt: 'Give me a short status briefing of everything you watch.' },
  { label: 'What changed since yesterday?', prompt: 'What changed since yesterday in your area?' },
  {
    label: 'Propose the top 3 actions',
    prompt: 'Propose the top 3 actions I should take in your area, with one line of reasoning each.',
  },
];

/** A message meant for one specialist: its chat and a custom specialist's actions send these. */
export function addressedTo(name: string, text: string): string {
  return `[To the ${name} specialist] ${text}`;
}

const TOOL_RULES: readonly { readonly pattern: RegExp; readonly ids: readonly string[] }[] = [
  { pattern: /^(?:tandeo_kpis|business_sql|business_db_schema)$/, ids: ['financien', 'ops-tandeo'] },
  { pattern: /^(?:gmail_|calendar_|drive_|google_accounts)/, ids: ['communicatie'] },
  { pattern: /delegate|subagent/, ids: ['chief-of-staff'] },
  { pattern: /text_to_speech|cronjob/, ids: ['ochtendbriefing'] },
];

/** The specialists a Core tool belongs to, by the first rule that matches its name. */
export function specialistsForTool(toolName: string): readonly string[] {
  return TOOL_RULES.find((rule) => rule.pattern.test(toolName))?.ids ?? [];
}

/** The part of the application profile read here. */
export interface SpecialistSwitches {
  readonly specialists?: Readonly<Record<string, boolean>>;
}

/** Only an explicit false switches a specialist off. */
export function isEnabled(config: SpecialistSwitches | undefined, id: string): boolean {
  return config?.specialists?.[id] !== false;
}

/** The size of the working team: enabled specialists that are not dim. */
export function teamSize(team: readonly Specialist[], config: SpecialistSwitches | undefined): number {
  return team.filter((specialist) => !specialist.dim && isEnabled(config, specialist.id)).length;
}
