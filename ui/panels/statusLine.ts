// The one line of feedback the panels share: an action in one panel may report it, and the
// work, sources and knowledge panels show it when next opened. It is never cleared on its own.
// Every report also goes to the main screen's notice line, so it is seen with the panel closed.
import { showNotice } from '../foundation/notices/noticeService';
import { createStore, type Store } from '../foundation/store';

export type StatusLine = Store<string>;

export function createStatusLine(): StatusLine {
  return createStore('');
}

export function reportStatus(line: StatusLine, text: string): void {
  line.update(() => text);
  showNotice(text);
}
