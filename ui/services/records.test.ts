import { describe, expect, it } from 'vitest';
import { changedProfile, readAppConfig, readBridgeState } from './records.ts';

// Replies are given as JSON text, so that huge numbers arrive as the parser makes them.
const reply = (json: string): unknown => JSON.parse(json);

const NO_FIGURES = {
  tandeo: { today: { current: {}, state_now: {} }, month: { current: {} }, week: { change_pct: {} } },
  trend: [],
  mail: [],
  calendar: [],
  alerts: [],
  approvals: [],
  sources: [],
};

describe('dashboard state', () => {
  it.each([
    ['null', 'null'],
    ['a list', '[1, 2]'],
    ['a text', '"ok"'],
    ['an empty object', '{}'],
    [
      'every member of the wrong kind',
      '{"tandeo":[],"trend":{},"mail":"x","calendar":7,"alerts":null,"briefing":"today","approvals":{"n":2},"sources":true}',
    ],
    ['objects of the wrong kind inside', '{"tandeo":{"today":"x","month":{"current":[]},"week":{"change_pct":5}}}'],
  ])('reads %s as a state without figures, where every list is empty', (_, json) => {
    const state = readBridgeState(reply(json));
    expect(state).toEqual(NO_FIGURES);
    expect(state.briefing).toBeUndefined();
  });

  it('drops nulls and other non-records inside lists and reads members of the wrong kind as missing', () => {
    const state = readBridgeState(
      reply(`{
        "mail": [null, 5, {"account": 1, "unread": "3", "items": {"from": "x"}},
                 {"account": "ana@tolv.nl", "unread": 2, "items": [null, {"subject": "Hi", "from": ["x"]}]}],
        "trend": [null, {"eur": "12"}, {"eur": 12.5}],
        "calendar": [[], {"summary": "Standup", "start": 930, "location": null, "error": false}],
        "alerts": ["disk full", {"tone": "bad", "text": 1}],
        "briefing": {"text": ["# Today"], "modified": "2026-03-05T07:00"},
        "approvals": [null, {"id": "a"}, "b"],
        "sources": [{"id": ""}, {"name": "No id"}, null, {"id": "shop", "status": 1}]
      }`),
    );
    expect(state).toEqual({
      ...NO_FIGURES,
      mail: [
        { account: '', unread: 0, items: [] },
        { account: 'ana@tolv.nl', unread: 2, items: [{ from: '', subject: 'Hi', date: '' }] },
      ],
      // A day keeps its place even without a figure, so the days after it stay in order.
      trend: [{}, {}, { eur: 12.5 }],
      calendar: [{ summary: 'Standup', start: '', location: '' }],
      alerts: [{ tone: 'bad', text: '' }],
      briefing: { text: '', modified: '2026-03-05T07:00' },
      approvals: [{ id: 'a' }],
      sources: [{ id: 'shop', name: '', business: '', type: '', status: '', detail: '' }],
    });
  });

  it.each<[string, number | undefined, number | undefined]>([
    ['12.5', 12.5, undefined],
    ['0', 0, 0],
    ['3', 3, 3],
    ['-5', -5, undefined],
    ['2.5e3', 2500, 2500],
    ['9007199254740991', 9007199254740991, 9007199254740991],
    ['9007199254740993', undefined, undefined],
    ['1e300', undefined, undefined],
    ['1e999', undefined, undefined],
    ['"12"', undefined, undefined],
    ['null', undefined, undefined],
    ['true', undefined, undefined],
    ['[7]', undefined, undefined],
  ])('takes %s as the amount %s and the count %s', (raw, amount, count) => {
    const state = readBridgeState(
      reply(`{"tandeo":{"today":{"current":{"stars_eur_estimate":${raw},"stars":${raw}}}},"mail":[{"unread":${raw}}]}`),
    );
    expect(state.tandeo.today.current.stars_eur_estimate).toBe(amount);
    expect(state.tandeo.today.current.stars).toBe(count);
    expect(state.mail[0].unread).toBe(count ?? 0);
  });
});

describe('application profile', () => {
  // What is written back is the wire form as JSON, so that is what is compared.
  it.each([
    ['keeps members this version does not know', '{"theme":"dark","onboarded":true,"company":""}', { onboarded: true, company: '' }],
    [
      'reads known members of the wrong kind as missing, and writes them back as they came',
      '{"assistantName":1,"userName":null,"company":["Tolv"],"mode":"team","onboarded":"yes","specialists":[true]}',
      {},
    ],
    ['reads only the flags among the specialists', '{"specialists":{"financien":false,"sales":"off","legal":true}}', { specialists: { financien: false, legal: true } }],
  ])('%s', (_, json, members) => {
    const { wire, ...read } = readAppConfig(reply(json));
    expect(JSON.parse(JSON.stringify(read))).toStrictEqual(members);
    expect(JSON.parse(JSON.stringify(wire))).toStrictEqual(JSON.parse(json));
  });

  it('reads anything but an object as an empty profile', () => {
    expect(JSON.parse(JSON.stringify(readAppConfig(reply('"x"'))))).toStrictEqual({ wire: {} });
  });

  it('changes only the members given, every other one staying as it came', () => {
    const held = readAppConfig(reply('{"company":7,"mode":"team","specialists":{"sales":"off"},"theme":{"dark":true},"onboarded":false}'));
    const changed = changedProfile(held, { mode: 'business', onboarded: true });
    expect(changed.wire).toStrictEqual({ company: 7, mode: 'business', specialists: { sales: 'off' }, theme: { dark: true }, onboarded: true });
    expect(changed).toMatchObject({ mode: 'business', onboarded: true, company: undefined });
    expect(changedProfile(null, { company: 'Tolv' }).wire).toStrictEqual({ company: 'Tolv' });
  });
});
