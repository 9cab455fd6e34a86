// The specialist team: who exists and how each looks. Plain data plus the lookups every view
// shares; what each can be asked is in catalogTexts.ts, the custom part of the team in
// customSpecialists.ts.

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
