// The org chart of the team overlay: who sits where, the connectors and what each card says.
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

export interface MemberCard {
  specialist: Specialist;
  left: number;
  top: number;
  role: string;
  footer: string;
  /** Connector from the lead's line down to the card, in the chart's 0…100 coordinates. */
  path: string;
}

export interface AutomationCard {
  automation: Automation;
  left: number;
  role: string;
  footer: string;
  path: string;
}

export interface TeamChart {
  chief: Specialist | undefined;
  members: MemberCard[];
  automations: AutomationCard[];
  /** "◍ {n} SPECIALISTS" on the lead card. */
  specialistCount: number;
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

export function teamChart(
  team: readonly Specialist[],
  automations: readonly Automation[],
  formatTime: (text: string) => string,
): TeamChart {
  const chief = team.find((specialist) => specialist.id === 'chief-of-staff');
  const members = team
    .filter((specialist) => !specialist.dim && specialist !== chief)
    .slice(0, MEMBER_PLACES.length)
    .map((specialist, i): MemberCard => {
      const [left, top] = MEMBER_PLACES[i];
      return {
        specialist,
        left,
        top,
        role: roleLine(specialist.desc),
        footer: memberFooter(specialist),
        path: `M50 44 V${top - 6} H${left + 9} V${top - 1}`,
      };
    });
  return {
    chief,
    members,
    automations: automations.slice(0, 3).map((automation, i) => ({
      automation,
      left: 8 + 30 * i,
      role: automationRole(automation),
      footer: `◷ NEXT — ${automation.next_run ? formatTime(automation.next_run) : '—'}`,
      path: `M${19 + 26 * i} 86 V82`,
    })),
    specialistCount: members.length + (chief ? 1 : 0),
  };
}
