import { afterEach, describe, expect, it } from 'vitest';
import {
  DEFAULT_SETTINGS,
  DETAILED_KEY,
  SETTINGS_KEY,
  bridgeBaseUrl,
  coreBaseUrl,
  loadDetailed,
  loadSettings,
  saveDetailed,
  saveSettings,
  type Settings,
  type TextStore,
} from './settings';

const brokenStore: TextStore = {
  getItem: () => {
    throw new DOMException('denied', 'SecurityError');
  },
  setItem: () => {
    throw new DOMException('full', 'QuotaExceededError');
  },
};

afterEach(() => localStorage.clear());

describe('service addresses', () => {
  it.each([
    ['the defaults', {}, 'http://127.0.0.1:8643'],
    ['a host name with port 9000', { baseUrl: 'http://core.lan:9000' }, 'http://core.lan:8643'],
    ['a slash after the port', { baseUrl: 'http://core.lan:9000/' }, 'http://core.lan:9000/'],
    ['no port', { baseUrl: 'http://core.lan' }, 'http://core.lan'],
    ['a port before a path', { baseUrl: 'http://core.lan:9000/api' }, 'http://core.lan:9000/api'],
    ['only the last port replaced', { baseUrl: 'http://a:1/b:22' }, 'http://a:1/b:8643'],
    ['untrimmed text', { baseUrl: ' http://core.lan:9000 ' }, ' http://core.lan:9000 '],
    ['an IPv6 loopback', { baseUrl: 'http://[::1]:8642' }, 'http://[::1]:8643'],
    ['a Bridge address, taken as it is', { baseUrl: 'http://core.lan:9000', bridgeUrl: 'https://bridge.lan:1/' }, 'https://bridge.lan:1/'],
    ['an empty Core address', { baseUrl: '' }, ''],
  ])('derives the Bridge from %s', (_, fields: Partial<Settings>, bridge) => {
    const settings = { ...DEFAULT_SETTINGS, ...fields };
    expect(bridgeBaseUrl(settings)).toBe(bridge);
    expect(coreBaseUrl(settings)).toBe(`${bridge}/core`);
  });
});

describe('loadSettings', () => {
  it.each([
    ['nothing stored', null, DEFAULT_SETTINGS],
    ['an empty text', '', DEFAULT_SETTINGS],
    ['text that is not JSON', '{"apiKey": "k"', DEFAULT_SETTINGS],
    ['JSON that is not an object', '"abc"', DEFAULT_SETTINGS],
    ['a JSON array', '["abc"]', DEFAULT_SETTINGS],
    ['JSON null', 'null', DEFAULT_SETTINGS],
    ['only a key', '{"apiKey":"sk-1"}', { ...DEFAULT_SETTINGS, apiKey: 'sk-1' }],
    ['empty and odd values', '{"userName":"","wakeWord":"no"}', { ...DEFAULT_SETTINGS, userName: '', wakeWord: 'no' }],
    ['members it does not know', '{"theme":{"hue":3},"micId":"m2"}', { ...DEFAULT_SETTINGS, micId: 'm2', theme: { hue: 3 } }],
    ['a talk key', '{"talkKey":{"on":true,"combination":"Super+F9"}}', { ...DEFAULT_SETTINGS, talkKey: { on: true, combination: 'Super+F9' } }],
    ['a talk key switched off', '{"talkKey":{"on":false,"combination":"Alt+T"}}', { ...DEFAULT_SETTINGS, talkKey: { on: false, combination: 'Alt+T' } }],
    ['a talk key of another shape', '{"talkKey":"Ctrl+T"}', DEFAULT_SETTINGS],
    ['a talk key with odd members', '{"talkKey":{"on":"yes","combination":""}}', DEFAULT_SETTINGS],
    ['desktop notifications switched off', '{"desktopNotifications":false}', { ...DEFAULT_SETTINGS, desktopNotifications: false }],
    ['desktop notifications of another shape', '{"desktopNotifications":"off"}', DEFAULT_SETTINGS],
  ])('gives the record for %s', (_, stored, expected) => {
    if (stored !== null) localStorage.setItem(SETTINGS_KEY, stored);
    expect(loadSettings()).toEqual(expected);
  });

  it('leaves corrupt text in storage until the next save', () => {
    localStorage.setItem(SETTINGS_KEY, 'not json');
    loadSettings();
    expect(localStorage.getItem(SETTINGS_KEY)).toBe('not json');
  });

  it('gives the defaults when storage cannot be read', () => {
    expect(loadSettings(brokenStore)).toEqual(DEFAULT_SETTINGS);
  });
});

describe('saveSettings', () => {
  it('writes the whole record back, unknown members included', () => {
    localStorage.setItem(SETTINGS_KEY, '{"apiKey":"sk-1","theme":"dark"}');
    const changed = { ...loadSettings(), assistantName: 'Ada' };
    saveSettings(changed);
    expect(JSON.parse(localStorage.getItem(SETTINGS_KEY)!)).toEqual({
      ...DEFAULT_SETTINGS,
      apiKey: 'sk-1',
      assistantName: 'Ada',
      theme: 'dark',
    });
    expect(loadSettings()).toEqual(changed);
  });

  it('ignores a storage that refuses the write', () => {
    expect(() => saveSettings(DEFAULT_SETTINGS, brokenStore)).not.toThrow();
  });
});

describe('view mode flag', () => {
  it.each([
    [null, true],
    ['1', true],
    ['0', false],
    ['yes', true],
  ])('reads %j as detailed = %s', (stored, detailed) => {
    if (stored !== null) localStorage.setItem(DETAILED_KEY, stored);
    expect(loadDetailed()).toBe(detailed);
  });

  it('stores "1" and "0" and survives a failing storage', () => {
    saveDetailed(false);
    expect(localStorage.getItem(DETAILED_KEY)).toBe('0');
    saveDetailed(true);
    expect(localStorage.getItem(DETAILED_KEY)).toBe('1');
    expect(loadDetailed(brokenStore)).toBe(true);
    expect(() => saveDetailed(false, brokenStore)).not.toThrow();
  });
});
