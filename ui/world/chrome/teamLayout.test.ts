import { describe, expect, it } from 'vitest';
import { readAutomation } from '../../services/records';
import { BUILT_IN_SPECIALISTS, type Specialist } from '../catalog';
import { CARD_HEIGHT, roleLine, teamChart, type CardPlace, type ChartSize, type TeamChart } from './teamLayout';

const custom = (id: string): Specialist => ({ id, name: id, hue: 150, desc: 'Watches the shop. Daily.', custom: true });
const team = [...BUILT_IN_SPECIALISTS, custom('shop'), custom('ads')];
const automations = [
  { name: 'Briefing', schedule: 'every day at 08:00 local time', next_run: '2026-03-05T08:00' },
  { name: 'Backup', schedule: 'hourly' },
  { name: 'Report', schedule: 'weekly' },
  { name: 'Fourth', schedule: 'never shown' },
].map(readAutomation);
/** Tall enough for every card at its own place. */
const roomy: ChartSize = { width: 1820, height: 1300 };

const cards = (chart: TeamChart): CardPlace[] => [chart.lead, ...(chart.chief ? [chart.chief] : []), ...chart.members, ...chart.automations];

/** The card's box in px within a chart of `size`. */
const box = (card: CardPlace, size: ChartSize, height: number) => ({ x: (card.left / 100) * size.width, y: card.top, width: card.width, height });

describe('team chart', () => {
  it('seats the chief apart, five built-in members and only the first of two custom specialists, each at its place where there is room', () => {
    const chart = teamChart(team, [], (t) => t, roomy);
    expect(chart.chief?.specialist.id).toBe('chief-of-staff');
    expect([chart.lead, chart.chief].map((card) => [card!.left, (card!.top / roomy.height) * 100])).toEqual([
      [41, 10],
      [41, 31],
    ]);
    expect(chart.members.map((m) => [m.specialist.id, m.left, Math.round((m.top / roomy.height) * 1000) / 10, m.width])).toEqual([
      ['financien', 7, 44, 250],
      ['ops-tandeo', 30, 58, 250],
      ['ops-plumora', 55, 44, 250],
      ['communicatie', 76, 58, 250],
      ['ochtendbriefing', 15, 76, 250],
      ['shop', 62, 76, 250],
    ]);
    expect(chart.specialistCount).toBe(7);
    expect(chart.compact).toBe(false);
    expect(chart.members.map((m) => m.footer)).toEqual(['TDO · €', 'TDO · DB', '—', 'GM · TG', 'ALL', 'CUSTOM · SKILL READY']);
  });

  it("draws each member's connector from under the chief's centre to the top of its card", () => {
    const chart = teamChart(team, [], (t) => t, roomy);
    const chief = chart.chief!;
    const inChart = (px: number, whole: number) => (px / whole) * 100;
    const centre = (card: CardPlace) => card.left + inChart(card.width, roomy.width) / 2;
    for (const member of chart.members) {
      const [x, y, turn, across, end] = /^M(\S+) (\S+) V(\S+) H(\S+) V(\S+)$/.exec(member.path)!.slice(1).map(Number);
      expect(x).toBeCloseTo(centre(chief), 1);
      expect(y).toBeCloseTo(inChart(chief.top + CARD_HEIGHT.full, roomy.height), 1);
      expect(turn).toBeGreaterThan(y);
      expect(turn).toBeLessThan(end);
      expect(across).toBeCloseTo(centre(member), 1);
      expect(end).toBeCloseTo(inChart(member.top, roomy.height), 1);
    }
  });

  it('shows the first three automations with their schedule and next run', () => {
    const chart = teamChart([], automations, (t) => `at ${t}`, roomy);
    expect(chart.chief).toBeUndefined();
    expect(chart.specialistCount).toBe(0);
    expect(chart.automations.map((a) => [a.left, a.role, a.footer])).toEqual([
      [8, 'automation · every day at 08:00', '◷ NEXT — at 2026-03-05T08:00'],
      [38, 'automation · hourly', '◷ NEXT — —'],
      [68, 'automation · weekly', '◷ NEXT — —'],
    ]);
  });

  // The chart's size in the window sizes the app allows (the overlay keeps 112 px above it, 104 below,
  // 84 left of it and 16 right), and one shorter than any window.
  it.each<[string, ChartSize, 'full' | 'compact', boolean]>([
    ['980×640', { width: 880, height: 424 }, 'compact', true],
    ['1280×820', { width: 1180, height: 604 }, 'full', true],
    ['1440×900', { width: 1340, height: 684 }, 'full', true],
    ['1920×1080', { width: 1820, height: 864 }, 'full', true],
    ['a chart shorter than any window', { width: 880, height: 300 }, 'compact', false],
  ])('at %s no card covers another, with a row gap between cards one above the other', (_size, size, height, inside) => {
    const chart = teamChart(team, automations, (t) => t, size);
    expect(chart.cardHeight).toBe(CARD_HEIGHT[height]);
    const boxes = cards(chart).map((card) => box(card, size, chart.cardHeight));
    expect(boxes).toHaveLength(11);
    const covering = boxes.flatMap((a, i) =>
      boxes
        .slice(i + 1)
        .filter((b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height + 12 && b.y < a.y + a.height + 12)
        .map((b) => [a, b]),
    );
    expect(covering).toEqual([]);
    const outside = boxes.filter((b) => b.x < 0 || b.y < 0 || b.x + b.width > size.width || b.y + b.height > size.height);
    expect(outside.length === 0).toBe(inside);
  });

  it.each([
    ['Revenue, MRR, goals. Reads more.', 'Revenue, MRR, goals'],
    ['Mail triage across all your Google accounts, draft replies', 'Mail triage across all your Google acc'],
    ['', ''],
  ])('role line of %j', (desc, role) => {
    expect(roleLine(desc)).toBe(role);
  });
});
