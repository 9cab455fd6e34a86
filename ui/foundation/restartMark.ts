// The host loads the page again, with this mark in its address, when the process that ran the
// page ended; the page then says so once and drops the mark, so a later reload is a plain start.

export const RESTARTED_NOTICE = 'The window had stopped and was restarted';

const MARK = 'restarted';

/** Whether the page was restarted by the host; the mark leaves the address either way. */
export function takeRestartMark(
  location: Pick<Location, 'pathname' | 'search' | 'hash'>,
  history: Pick<History, 'replaceState' | 'state'>,
): boolean {
  const params = new URLSearchParams(location.search);
  if (!params.has(MARK)) return false;
  params.delete(MARK);
  const search = params.toString();
  history.replaceState(history.state, '', `${location.pathname}${search ? `?${search}` : ''}${location.hash}`);
  return true;
}
