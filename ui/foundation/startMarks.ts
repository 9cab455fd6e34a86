// User Timing marks along the way to the first world frame, which the start-up benchmark reads;
// each is set once per page, by the first start that reaches it.
export type StartMark =
  | 'setup-checked'
  | 'main-screen-script'
  | 'world-mount'
  | 'world-context'
  | 'world-programs'
  | 'world-first-callback'
  | 'world-first-frame';

export function markStart(name: StartMark): void {
  if (performance.getEntriesByName(name, 'mark').length === 0) performance.mark(name);
}
