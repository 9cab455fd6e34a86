// What the sources panel shows: its tiles in order, filtered and sorted, and the look of each
// catalog connector. Plain rules over the catalog, the sources and the panel's filters.
import type { ConnectedSource } from '../../services/records';
import type { CatalogEntry } from '../../services/panelRecords';

export const CATEGORIES = ['Payments', 'Productivity', 'Dev & Infra', 'Analytics', 'Design', 'CRM', 'AI', 'Overig'] as const;
export type Category = (typeof CATEGORIES)[number];
export type CategoryFilter = Category | 'All';
export type ListTab = 'browse' | 'connected';

const FEATURED = [
  'stripe', 'notion', 'linear', 'figma', 'sentry', 'supabase', 'railway', 'vercel',
  'cloudflare', 'atlassian', 'dropbox', 'canva', 'todoist', 'clickup', 'airtable',
];
const UNFEATURED_RANK = 99;
const MINT = '#7FE3B6';

/** Colour, icon letter and category of each known connector. */
const LOOKS: Record<string, [colour: string, letter: string, category: Category]> = {
  'stripe': ['#635BFF', 'S', 'Payments'],
  'paypal': ['#0070E0', 'P', 'Payments'],
  'square': ['#8B94A5', '▢', 'Payments'],
  'plaid': ['#7D8794', 'P', 'Payments'],
  'notion': ['#8B94A5', 'N', 'Productivity'],
  'atlassian': ['#2F7DE1', 'A', 'Productivity'],
  'dropbox': ['#0061FF', 'D', 'Productivity'],
  'todoist': ['#E44332', 'T', 'Productivity'],
  'clickup': ['#7B68EE', 'C', 'Productivity'],
  'airtable': ['#FCB400', 'A', 'Productivity'],
  'monday': ['#FF3D57', 'M', 'Productivity'],
  'asana': ['#F06A6A', 'A', 'Productivity'],
  'calendly': ['#006BFF', 'C', 'Productivity'],
  'fireflies': ['#F0648C', 'F', 'Productivity'],
  'craft': ['#F0A9C4', 'C', 'Productivity'],
  'linear': ['#5E6AD2', 'L', 'Dev & Infra'],
  'sentry': ['#8A7BD8', 'S', 'Dev & Infra'],
  'supabase': ['#3ECF8E', 'S', 'Dev & Infra'],
  'vercel': ['#9AA3B2', '▲', 'Dev & Infra'],
  'cloudflare': ['#F6821F', 'C', 'Dev & Infra'],
  'railway': ['#8B5CF6', 'R', 'Dev & Infra'],
  'neon': ['#00E599', 'N', 'Dev & Infra'],
  'netlify': ['#00C7B7', 'N', 'Dev & Infra'],
  'gitlab': ['#FC6D26', 'G', 'Dev & Infra'],
  'postman': ['#FF6C37', 'P', 'Dev & Infra'],
  'semgrep': ['#2ACFA6', 'S', 'Dev & Infra'],
  'buildkite': ['#30F2A2', 'B', 'Dev & Infra'],
  'circleci': ['#9AA3B2', 'C', 'Dev & Infra'],
  'prisma-postgres': ['#5A67D8', 'P', 'Dev & Infra'],
  'motherduck': ['#F5C542', 'M', 'Dev & Infra'],
  'globalping': ['#7C9EF0', 'G', 'Dev & Infra'],
  'datadog': ['#966BE0', 'D', 'Analytics'],
  'mixpanel': ['#7856FF', 'M', 'Analytics'],
  'grafana': ['#F46800', 'G', 'Analytics'],
  'amplitude': ['#1E61F0', 'A', 'Analytics'],
  'betterstack': ['#2E8A62', 'B', 'Analytics'],
  'twelve-data': ['#2E8A62', 'T', 'Analytics'],
  'figma': ['#F24E1E', 'F', 'Design'],
  'canva': ['#00C4CC', 'C', 'Design'],
  'miro': ['#F5C542', 'M', 'Design'],
  'webflow': ['#4353FF', 'W', 'Design'],
  'gamma': ['#9D6BFF', 'G', 'Design'],
  'wordpress-com': ['#21759B', 'W', 'Design'],
  'intercom': ['#1F8DED', 'I', 'CRM'],
  'attio': ['#5D6DFF', 'A', 'CRM'],
  'close': ['#1463FF', 'C', 'CRM'],
  'klaviyo': ['#8B94A5', 'K', 'CRM'],
  'context7': ['#6FCBDD', 'C', 'AI'],
  'wolfram': ['#DD1100', 'W', 'AI'],
  'hugging_face': ['#F0A93B', 'H', 'AI'],
  'deepwiki': ['#7C9EF0', 'D', 'AI'],
  'aws-knowledge': ['#FF9900', 'A', 'AI'],
  'microsoft-learn': ['#00A4EF', 'M', 'AI'],
};

export interface Look {
  colour: string;
  letter: string;
  category: Category;
}

export function lookOf(name: string): Look {
  const known = Object.hasOwn(LOOKS, name) ? LOOKS[name] : undefined;
  if (known) return { colour: known[0], letter: known[1], category: known[2] };
  return { colour: MINT, letter: name.charAt(0).toUpperCase(), category: 'Overig' };
}

const featuredRank = (name: string) => {
  const place = FEATURED.indexOf(name);
  return place < 0 ? UNFEATURED_RANK : place + 1;
};

export interface Filters {
  search: string;
  category: CategoryFilter;
  tab: ListTab;
}

/** The catalog entries shown, installed first, then featured rank, then name. */
export function shownCatalog(catalog: readonly CatalogEntry[], { search, category, tab }: Filters): CatalogEntry[] {
  const needle = search.toLowerCase();
  return catalog
    .filter(({ name, description, installed }) => {
      if (tab === 'connected' && !installed) return false;
      if (needle) return `${name} ${description}`.toLowerCase().includes(needle);
      return category === 'All' || lookOf(name).category === category;
    })
    .sort(
      (a, b) =>
        Number(b.installed) - Number(a.installed) ||
        featuredRank(a.name) - featuredRank(b.name) ||
        a.name.localeCompare(b.name),
    );
}

/** The user's own sources, shown only without a category and filtered by name. */
export function shownSources(sources: readonly ConnectedSource[], { search, category }: Filters): ConnectedSource[] {
  if (category !== 'All') return [];
  const needle = search.toLowerCase();
  return sources.filter((source) => source.name.toLowerCase().includes(needle));
}

export const telegramShown = ({ search, category }: Filters) =>
  category === 'All' && 'telegram'.includes(search.toLowerCase());

/** Installed connectors, the sources, and the Telegram channel. */
export const connectedCount = (catalog: readonly CatalogEntry[], sources: readonly ConnectedSource[]) =>
  catalog.filter((entry) => entry.installed).length + sources.length + 1;

export function sourceTooltip(type: string): string {
  if (type === 'db') return 'Database · read-only role';
  if (type === 'google') return 'Google account · sends after approval';
  return 'Website/API · read-only';
}
