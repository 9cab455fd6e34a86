// Dates from the services as panels show them: the time alone for today, month and day otherwise.

const monthName = new Intl.DateTimeFormat('en-US', { month: 'short' });
const DATE_ONLY = /^\d{4}-\d{2}-\d{2}$/;

// The engine reads a bare ISO date as UTC midnight; the services mean the local day.
function readDate(text: string): Date {
  return new Date(DATE_ONLY.test(text) ? `${text}T00:00` : text);
}

const twoDigits = (value: number) => String(value).padStart(2, '0');

/** Hours and minutes of a local date-time "YYYY-MM-DDTHH:MM…", as the services write them. */
export const clockOf = (dateTime: string) => dateTime.slice(11, 16);

/**
 * Today's date in local time. The Bridge writes run and schedule times as local date-times, so a
 * run is today's when its date is the local one; the UTC date would drop the evening's runs west of
 * Greenwich and the night's runs east of it.
 */
export function localDate(now: Date): string {
  return `${now.getFullYear()}-${twoDigits(now.getMonth() + 1)}-${twoDigits(now.getDate())}`;
}

/** Texts that are not a readable date come back unchanged. */
export function formatTime(text: string): string {
  const date = readDate(text);
  if (Number.isNaN(date.getTime())) return text;
  const now = new Date();
  const time = `${twoDigits(date.getHours())}:${twoDigits(date.getMinutes())}`;
  const today =
    date.getFullYear() === now.getFullYear() && date.getMonth() === now.getMonth() && date.getDate() === now.getDate();
  return today ? time : `${monthName.format(date)} ${date.getDate()} ${time}`;
}
