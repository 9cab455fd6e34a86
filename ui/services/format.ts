// Number formatting of the dashboard's figures, by the platform's locale data.

const MISSING = '—';

const euroFormat = (decimals: number) =>
  new Intl.NumberFormat('en-IE', {
    style: 'currency',
    currency: 'EUR',
    minimumFractionDigits: decimals,
    maximumFractionDigits: decimals,
  });
const euros = euroFormat(2);
const wholeEuros = euroFormat(0);
const percent = new Intl.NumberFormat('en-US', { maximumFractionDigits: 3 });

/** "€12.50" below 100 euros, "€1,235" from 100 on, "—" when there is no figure. */
export function formatMoney(amount: number | null | undefined): string {
  if (amount === undefined || amount === null) return MISSING;
  return (amount < 100 ? euros : wholeEuros).format(amount);
}

/** "▲ 12.5%" or "▼ 3%"; empty when there is no figure, so the view shows nothing. */
export function formatChange(change: number | null | undefined): string {
  if (change === undefined || change === null) return '';
  return `${change >= 0 ? '▲' : '▼'} ${percent.format(Math.abs(change))}%`;
}
