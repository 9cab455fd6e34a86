import { describe, expect, it } from 'vitest';
import { BUILT_IN_SPECIALISTS, isEnabled, specialistsForTool, teamSize } from './catalog';
import { chatExample } from './catalogTexts';

describe('specialistsForTool', () => {
  it.each([
    ['tandeo_kpis', ['financien', 'ops-tandeo']],
    ['business_sql', ['financien', 'ops-tandeo']],
    ['business_db_schema', ['financien', 'ops-tandeo']],
    // The first rule wants the whole name; a longer one falls through to nothing.
    ['tandeo_kpis_v2', []],
    ['my_business_sql', []],
    ['gmail_send', ['communicatie']],
    ['calendar_list', ['communicatie']],
    ['drive_search', ['communicatie']],
    ['google_accounts', ['communicatie']],
    ['google_accounts_list', ['communicatie']],
    ['list_gmail_', []],
    ['delegate_task', ['chief-of-staff']],
    ['run_subagent_now', ['chief-of-staff']],
    ['Subagent', []],
    ['text_to_speech', ['ochtendbriefing']],
    ['make_cronjob', ['ochtendbriefing']],
    // Rules are tried in order: a mail tool that delegates belongs to the mail rule.
    ['gmail_delegate', ['communicatie']],
    ['terminal', []],
    ['', []],
  ])('%s → %j', (tool, ids) => {
    expect(specialistsForTool(tool)).toEqual(ids);
  });
});

describe('enabled specialists', () => {
  it.each([
    [undefined, 'financien', true],
    [{}, 'financien', true],
    [{ specialists: { financien: true } }, 'financien', true],
    [{ specialists: { financien: false } }, 'financien', false],
    [{ specialists: { financien: false } }, 'ops-tandeo', true],
  ])('config %j, %s → %s', (config, id, enabled) => {
    expect(isEnabled(config, id)).toBe(enabled);
  });

  it('counts enabled specialists that are not dim', () => {
    expect(teamSize(BUILT_IN_SPECIALISTS, undefined)).toBe(6);
    expect(teamSize(BUILT_IN_SPECIALISTS, { specialists: { financien: false, legal: true } })).toBe(5);
  });
});

it('offers the first quick action as the chat example, with a fallback', () => {
  expect(chatExample('communicatie')).toBe('Summarize my mail');
  expect(chatExample('legal')).toBe('How are we doing?');
});
