import { describe, expect, it } from 'vitest';
import { briefingPlainText } from '../../services/records';
import { BUILT_IN_SPECIALISTS } from '../catalog';
import { AUTOMATIONS, STATE, stateOf } from './fixture';
import {
  activityRows,
  automationDetail,
  calendarRows,
  mailSections,
  plumoraConnected,
  revenueRows,
  senderName,
  systemRows,
  teamRows,
  type Row,
} from './rows';

const shown = (rows: Row[]) => rows.map((r) => `${r.marker}|${r.lead}|${r.text}`);

describe('window rows', () => {
  it.each([
    ['Mara Visser <mara@accountancy.nl>', 'Mara Visser'],
    ['"Agency North" <a@b.io> (via <list>)', '"Agency North" )'],
    ['A sender whose display name runs far too long <a@b.c>', 'A sender whose display n'],
    ['plain@address.nl', 'plain@address.nl'],
    ['broken > order <', 'broken > order <'],
    ['', ''],
  ])('names the sender of %s as %s', (from, name) => {
    expect(senderName(from)).toBe(name);
  });

  it('lists the first four items per mail account with cut subjects', () => {
    expect(mailSections(STATE.mail!)).toEqual([
      {
        heading: 'dorin@tandeo.app · 5 unread',
        rows: [
          { marker: '✉', lead: 'Mara Visser', text: ' — March invoice — one question' },
          { marker: '✉', lead: '"Agency North"', text: ` — ${'x'.repeat(48)}` },
          { marker: '✉', lead: 'A sender whose display n', text: ' — Hi' },
        ],
      },
      { heading: 'dorin.private@gmail.com · 0 unread', rows: [] },
    ]);
  });

  it('puts the briefing, cut and without marks, before the first four alerts', () => {
    const briefing = { text: `**${'a'.repeat(80)}**`, modified: '2025-06-02T08:01' };
    const alerts = Array.from({ length: 6 }, (_, i) => ({ tone: i === 0 ? 'bad' : undefined, text: `alert ${i}` }));
    expect(shown(activityRows(stateOf({ briefing, alerts })))).toEqual([
      `08:01|Briefing| — ${'a'.repeat(70)}…`,
      '●|Attention| — alert 0',
      '●|Info| — alert 1',
      '●|Info| — alert 2',
      '●|Info| — alert 3',
    ]);
    expect(activityRows(stateOf({}))).toEqual([]);
    expect(briefingPlainText(STATE.briefing!.text!)).toBe(' Good morning\nRevenue up 3%.');
  });

  it('lists calendar events only, with their time or a dot', () => {
    expect(shown(calendarRows(STATE))).toEqual(['09:30|Stand-up| — Google Meet', '·|All day|']);
  });

  it('lists the sources with their access and cut detail, then the two safeguards', () => {
    expect(shown(systemRows(STATE))).toEqual([
      '●|Tandeo database| — read-only · read-only role kesto_ro · 24 tables · an',
      '○|Site| — after approval · HTTP 503',
      '●|SQL guard| — only SELECT allowed, writes are blocked',
      '●|Telegram| — approvals & briefing on your phone',
    ]);
    expect(systemRows(stateOf({}))).toHaveLength(2);
  });

  it('knows the second business is connected by a source id or business naming it', () => {
    expect(plumoraConnected(STATE)).toBe(true);
    expect(plumoraConnected(stateOf({ sources: [{ id: 'PLUMORA-db' }] }))).toBe(true);
    expect(plumoraConnected(stateOf({ sources: [{ id: 'tandeo', name: 'Plumora' }] }))).toBe(false);
    expect(plumoraConnected(stateOf({}))).toBe(false);
  });

  it('lists every specialist that is not dim, marking those at work', () => {
    const rows = teamRows(BUILT_IN_SPECIALISTS, new Set(['communicatie']));
    expect(rows).toHaveLength(6);
    expect(shown(rows.slice(2, 4))).toEqual(['○|Ops · Plumora| — ready', '●|Communications| — working now']);
  });

  it('writes the revenue rows and the automation small print', () => {
    const revenue = revenueRows(STATE);
    expect(shown([...revenue.today, ...revenue.month])).toEqual([
      '★|Telegram Stars| — 5160 stars · €413',
      '€|Payment requests| — €96.00',
      'Σ|Total| — €8,940 · 111750 stars',
    ]);
    expect(shown(revenueRows(stateOf({})).today)).toEqual(['★|Telegram Stars| — 0 stars · —', '€|Payment requests| — —']);
    const time = (text: string) => `<${text}>`;
    expect(AUTOMATIONS.map((automation) => automationDetail(automation, time))).toEqual([
      'Mondays ✓',
      'every day at 08:00 · last <2025-06-02T08:00> ✓',
      '',
    ]);
  });
});
