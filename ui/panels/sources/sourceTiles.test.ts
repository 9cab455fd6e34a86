import { describe, expect, it } from 'vitest';
import { readConnectedSource } from '../../services/records';
import { readCatalogEntry } from '../../services/panelRecords';
import { connectedCount, lookOf, shownCatalog, shownSources, telegramShown, type Filters } from './sourceTiles';

const catalog = [
  { name: 'airtable', description: 'Bases and tables', installed: false },
  { name: 'stripe', description: 'Payments and payouts', installed: false },
  { name: 'asana', description: 'Tasks for teams', installed: true },
  { name: 'acme-db', description: 'In-house reporting', installed: false },
  { name: 'figma', description: 'Design files', installed: false },
].map(readCatalogEntry);
const sources = [
  { id: 'plumora', name: 'Plumora', type: 'db' },
  { id: 'crm', name: 'CRM site', type: 'api' },
].map(readConnectedSource);
const filters = (patch: Partial<Filters> = {}): Filters => ({ search: '', category: 'All', tab: 'browse', ...patch });
const names = (entries: { name?: string }[]) => entries.map((entry) => entry.name);

describe('source tiles', () => {
  it.each<[string, Partial<Filters>, string[]]>([
    ['everything: installed first, then featured rank, then name', {}, ['asana', 'stripe', 'figma', 'airtable', 'acme-db']],
    ['one category', { category: 'Productivity' }, ['asana', 'airtable']],
    ['unknown names under "Overig"', { category: 'Overig' }, ['acme-db']],
    ['a search across every category, even with one chosen', { search: 'PAY', category: 'Design' }, ['stripe']],
    ['a search over the description', { search: 'reporting' }, ['acme-db']],
    ['only installed entries in the connected tab', { tab: 'connected' }, ['asana']],
  ])('catalog: %s', (_, patch, expected) => {
    expect(names(shownCatalog(catalog, filters(patch)))).toEqual(expected);
  });

  it.each<[string, Partial<Filters>, string[], boolean]>([
    ['all of them without a search', {}, ['Plumora', 'CRM site'], true],
    ['by name in any case', { search: 'crm' }, ['CRM site'], false],
    ['"tele" keeps Telegram', { search: 'tele' }, [], true],
    ['"gram" keeps Telegram', { search: 'GRAM' }, [], true],
    ['"x" hides Telegram', { search: 'x' }, [], false],
    ['none with a category', { category: 'AI' }, [], false],
  ])('sources and Telegram: %s', (_, patch, expectedSources, telegram) => {
    expect(names(shownSources(sources, filters(patch)))).toEqual(expectedSources);
    expect(telegramShown(filters(patch))).toBe(telegram);
  });

  it('gives an unknown connector a mint tile with its first letter', () => {
    expect(lookOf('acme-db')).toEqual({ colour: '#7FE3B6', letter: 'A', category: 'Overig' });
    expect(lookOf('vercel')).toEqual({ colour: '#9AA3B2', letter: '▲', category: 'Dev & Infra' });
    expect(lookOf('constructor').category).toBe('Overig');
  });

  it('counts installed connectors, the sources and the Telegram channel as connected', () => {
    expect(connectedCount(catalog, sources)).toBe(4);
    expect(connectedCount([], [])).toBe(1);
  });
});
