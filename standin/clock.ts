/** Local wall-clock time as YYYY-MM-DDTHH:MM:SS, the form the interface reads its clock times from. */
export function localStamp(date: Date): string {
  const shifted = new Date(date.getTime() - date.getTimezoneOffset() * 60_000);
  return shifted.toISOString().slice(0, 19);
}

/** Local date-time shifted by whole minutes from now, without seconds. */
export function localMinutesFromNow(minutes: number, now = new Date()): string {
  return localStamp(new Date(now.getTime() + minutes * 60_000)).slice(0, 16);
}

export function daysAgo(days: number, hour: number, minute: number, now = new Date()): Date {
  const date = new Date(now);
  date.setDate(date.getDate() - days);
  date.setHours(hour, minute, 0, 0);
  return date;
}
