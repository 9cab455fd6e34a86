import { describe, expect, it } from 'vitest';
import { readAutomation } from '../../services/records';
import { BUILT_IN_SPECIALISTS, type Specialist } from '../catalog';
import { roleLine, teamChart } from './teamLayout';

const custom = (id: string): Specialist => ({ id, name: id, hue: 150, desc: 'Watches the shop. Daily.', custom: true });

describe('team chart', () => {
  it('seats the chief apart, five built-in members and only the first of two custom specialists', () => {
    const chart = teamChart([...BUILT_IN_SPECIALISTS, custom('shop'), custom('ads')], [], (t) => t);
    expect(chart.chief?.id).toBe('chief-of-staff');
    expect(chart.members.map((m) => [m.specialist.id, m.left, m.top])).toEqual([
      ['financien', 7, 44],
      ['ops-tandeo', 30, 58],
      ['ops-plumora', 55, 44],
      ['communicatie', 76, 58],
      ['ochtendbriefing', 15, 76],
      ['shop', 62, 76],
    ]);
    expect(chart.specialistCount).toBe(7);
    expect(chart.members[1].path).toBe('M50 44 V52 H39 V57');
    expect(chart.members.map((m) => m.footer)).toEqual(['TDO · €', 'TDO · DB', '—', 'GM · TG', 'ALL', 'CUSTOM · SKILL READY']);
  });

  it('shows the first three automations with their schedule and next run', () => {
    const automations = [
      { name: 'Briefing', schedule: 'every day at 08:00 local time', next_run: '2026-03-05T08:00' },
      { name: 'Backup', schedule: 'hourly' },
      { name: 'Report', schedule: 'weekly' },
      { name: 'Fourth', schedule: 'never shown' },
    ].map(readAutomation);
    const chart = teamChart([], automations, (t) => `at ${t}`);
    expect(chart.chief).toBeUndefined();
    expect(chart.specialistCount).toBe(0);
    expect(chart.automations.map((a) => [a.left, a.role, a.footer, a.path])).toEqual([
      [8, 'automation · every day at 08:00', '◷ NEXT — at 2026-03-05T08:00', 'M19 86 V82'],
      [38, 'automation · hourly', '◷ NEXT — —', 'M45 86 V82'],
      [68, 'automation · weekly', '◷ NEXT — —', 'M71 86 V82'],
    ]);
  });

  it.each([
    ['Revenue, MRR, goals. Reads more.', 'Revenue, MRR, goals'],
    ['Mail triage across all your Google accounts, draft replies', 'Mail triage across all your Google acc'],
    ['', ''],
  ])('role line of %j', (desc, role) => {
    expect(roleLine(desc)).toBe(role);
  });
});
