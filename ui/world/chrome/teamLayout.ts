// The org chart of the team overlay: who sits where, the connectors and what each card says.
//
// Every card has a place given as shares of the chart (left %, top %). Where the chart is too
// short for those places, a card that would run into one above it moves down just far enough, and
// one that would run out of the chart moves up, so no two cards ever cover each other; when even
// the tightest stack does not fit, the cards take their compact height. Cards are as wide as the
// gap to their neighbours in the same row allows, at most 250 px.
import type { Specialist } from '../catalog';
import { cardTags } from '../catalogTexts';
import { automationRole } from '../../conversation/automations';
import type { Automation } from '../../conversation/types';
import { firstChars } from '../../foundation/text';

const MEMBER_PLACES: ReadonlyArray<readonly [number, number]> = [
  [7, 44],
  [30, 58],
  [55, 44],
  [76, 58],
  [15, 76],
  [62, 76],
];
const LEAD_PLACE = [41, 10] as const;
const CHIEF_PLACE = [41, 31] as const;
const AUTOMATION_TOP = 88;

/** Card heights in px: the full card, and the compact one for short windows. */
export const CARD_HEIGHT = { full: 92, compact: 70 } as const;
const CARD_WIDTH_MAX = 250;
/** Between cards that share columns, one above the other. */
const ROW_GAP = 12;
/** Between cards side by side. */
const COLUMN_GAP = 8;
/** Member columns lie 21 % apart at the closest, automation columns 30 %. */
const MEMBER_SPACING = 0.21;
const AUTOMATION_SPACING = 0.3;
/** How far above its card a member's connector turns towards it, as a share of the chart's height. */
const BUS_DROP = 0.06;

export interface ChartSize {
  width: number;
  height: number;
}

/** Where a card sits in the chart: left as a share (%), top and width in px. */
export interface CardPlace {
  left: number;
  top: number;
  width: number;
}

export interface MemberCard extends CardPlace {
  specialist: Specialist;
  role: string;
  footer: string;
  /** Connector from the card above down to this card, in the chart's 0…100 coordinates. */
  path: string;
}

export interface AutomationCard extends CardPlace {
  automation: Automation;
  role: string;
  footer: string;
  path: string;
}

export interface TeamChart {
  lead: CardPlace;
  chief: (CardPlace & { specialist: Specialist; path: string }) | undefined;
  members: MemberCard[];
  automations: AutomationCard[];
  /** "◍ {n} SPECIALISTS" on the lead card. */
  specialistCount: number;
  cardHeight: number;
  compact: boolean;
}

/** The role line: the description up to its first full stop, at most 38 characters. */
export function roleLine(desc: string): string {
  const stop = desc.indexOf('.');
  return firstChars(stop < 0 ? desc : desc.slice(0, stop), 38);
}

function memberFooter(specialist: Specialist): string {
  if (specialist.custom) return 'CUSTOM · SKILL READY';
  const tags = cardTags(specialist.id).slice(0, 3);
  return (tags.length > 0 ? tags.join(' · ') : 'ready').toUpperCase();
}

interface Wanted {
  left: number;
  top: number;
  width: number;
}

const round = (value: number) => Math.round(value * 10) / 10;

/**
 * The tops (px) of cards wanted at `wanted` places: each as near its place as the cards it shares
 * columns with allow. When the tightest stack is taller than the chart: null, or with `overrun`
 * the tightest stack, running past the chart's foot.
 */
function stackTops(wanted: readonly Wanted[], size: ChartSize, cardHeight: number, overrun = false): number[] | null {
  const order = wanted.map((_, i) => i).sort((a, b) => wanted[a].top - wanted[b].top || a - b);
  const x = (i: number) => (wanted[i].left / 100) * size.width;
  // Cards closer side by side than half the gap kept between columns cannot stand at one height.
  const clearance = COLUMN_GAP / 2;
  const shareColumns = (a: number, b: number) =>
    x(a) < x(b) + wanted[b].width + clearance && x(b) < x(a) + wanted[a].width + clearance;
  const step = cardHeight + ROW_GAP;
  const above = order.map((i, n) => order.slice(0, n).filter((j) => shareColumns(i, j)));
  const below = order.map((i, n) => order.slice(n + 1).filter((j) => shareColumns(i, j)));

  const lowest = new Map<number, number>();
  order.forEach((i, n) => lowest.set(i, Math.max(0, ...above[n].map((j) => lowest.get(j)! + step))));
  const tightest = Math.max(...lowest.values()) + cardHeight;
  if (tightest > size.height && !overrun) return null;

  const highest = new Map<number, number>();
  for (let n = order.length - 1; n >= 0; n--) {
    const i = order[n];
    highest.set(i, Math.min(Math.max(size.height, tightest) - cardHeight, ...below[n].map((j) => highest.get(j)! - step)));
  }
  const tops = new Map<number, number>();
  order.forEach((i, n) => {
    const floor = Math.max(0, ...above[n].map((j) => tops.get(j)! + step));
    tops.set(i, Math.min(Math.max((wanted[i].top / 100) * size.height, floor), highest.get(i)!));
  });
  return wanted.map((_, i) => round(tops.get(i)!));
}

export function teamChart(
  team: readonly Specialist[],
  automations: readonly Automation[],
  formatTime: (text: string) => string,
  size: ChartSize,
): TeamChart {
  const chief = team.find((specialist) => specialist.id === 'chief-of-staff');
  const members = team.filter((specialist) => !specialist.dim && specialist !== chief).slice(0, MEMBER_PLACES.length);
  const shown = automations.slice(0, 3);
  const cardWidth = (spacing: number) => round(Math.min(CARD_WIDTH_MAX, spacing * size.width - COLUMN_GAP));
  const memberWidth = cardWidth(MEMBER_SPACING);
  const automationWidth = cardWidth(AUTOMATION_SPACING);

  // In one list: the lead, the chief when there is one, the members, the automations.
  const wanted: Wanted[] = [
    { left: LEAD_PLACE[0], top: LEAD_PLACE[1], width: memberWidth },
    ...(chief ? [{ left: CHIEF_PLACE[0], top: CHIEF_PLACE[1], width: memberWidth }] : []),
    ...members.map((_, i) => ({ left: MEMBER_PLACES[i][0], top: MEMBER_PLACES[i][1], width: memberWidth })),
    ...shown.map((_, i) => ({ left: 8 + 30 * i, top: AUTOMATION_TOP, width: automationWidth })),
  ];
  const full = stackTops(wanted, size, CARD_HEIGHT.full);
  const compact = full === null;
  const cardHeight = compact ? CARD_HEIGHT.compact : CARD_HEIGHT.full;
  // Shorter than the tightest compact stack (smaller than any window allows): the cards run past
  // the chart's foot rather than cover each other.
  const tops = full ?? stackTops(wanted, size, cardHeight, true)!;
  const places = wanted.map((place, i): CardPlace => ({ left: place.left, top: tops[i], width: place.width }));

  const y = (px: number) => round((px / size.height) * 100);
  const centre = (place: CardPlace) => round(place.left + ((place.width / size.width) * 100) / 2);
  const bottom = (place: CardPlace) => place.top + cardHeight;
  const [lead, chiefPlace] = places;
  const parent = chief ? chiefPlace : lead;
  const memberPlaces = places.slice(chief ? 2 : 1, places.length - shown.length);
  const automationPlaces = places.slice(places.length - shown.length);

  return {
    lead,
    chief: chief && { ...chiefPlace, specialist: chief, path: `M${centre(lead)} ${y(bottom(lead))} V${y(chiefPlace.top)}` },
    members: members.map((specialist, i): MemberCard => {
      const place = memberPlaces[i];
      const turn = place.top - Math.min(BUS_DROP * size.height, (place.top - bottom(parent)) / 2);
      return {
        ...place,
        specialist,
        role: roleLine(specialist.desc),
        footer: memberFooter(specialist),
        path: `M${centre(parent)} ${y(bottom(parent))} V${y(turn)} H${centre(place)} V${y(place.top)}`,
      };
    }),
    automations: shown.map((automation, i) => {
      const place = automationPlaces[i];
      return {
        ...place,
        automation,
        role: automationRole(automation),
        footer: `◷ NEXT — ${automation.next_run ? formatTime(automation.next_run) : '—'}`,
        path: `M${centre(place)} ${y(place.top)} V${y(place.top - ROW_GAP)}`,
      };
    }),
    specialistCount: members.length + (chief ? 1 : 0),
    cardHeight,
    compact,
  };
}
