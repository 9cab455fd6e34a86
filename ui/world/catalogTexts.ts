// What each built-in specialist can be asked and says about itself: texts for the team cards and
// the specialist windows only, so they come with those views rather than with the first screen.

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
