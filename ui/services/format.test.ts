import { describe, expect, it } from 'vitest';
import { formatChange, formatMoney } from './format.ts';
import { readBridgeState, revenueToday } from './records.ts';

describe('formatMoney', () => {
  it.each<[number | null | undefined, string]>([
    [undefined, '—'],
    [null, '—'],
    [0, '€0.00'],
    [12.5, '€12.50'],
    [99.994, '€99.99'],
    [99.999, '€100.00'],
    [100, '€100'],
    [1234.5, '€1,235'],
    [1_250_000, '€1,250,000'],
    [-5, '-€5.00'],
    [-1234.5, '-€1,234.50'],
  ])('%s gives %s', (amount, text) => {
    expect(formatMoney(amount)).toBe(text);
  });
});

describe('formatChange', () => {
  it.each<[number | null | undefined, string]>([
    [undefined, ''],
    [null, ''],
    [0, '▲ 0%'],
    [12.5, '▲ 12.5%'],
    [-3, '▼ 3%'],
    [-0.12345, '▼ 0.123%'],
    [2.5004, '▲ 2.5%'],
    [1520, '▲ 1,520%'],
  ])('%s gives %s', (change, text) => {
    expect(formatChange(change)).toBe(text);
  });
});

describe('revenueToday', () => {
  it.each<[unknown, number]>([
    [{}, 0],
    [{ tandeo: { today: {} } }, 0],
    [{ tandeo: { today: { current: { stars_eur_estimate: 12.5 } } } }, 12.5],
    [{ tandeo: { today: { current: { stars_eur_estimate: 12.5, payment_requests_eur: 30 } } } }, 42.5],
  ])('adds the stars estimate and the payment requests of %j', (state, revenue) => {
    expect(revenueToday(readBridgeState(state))).toBe(revenue);
  });
});
