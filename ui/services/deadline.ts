// How long the services get to answer. A service that accepts a connection and then says nothing
// must never leave a screen waiting: every request ends by its deadline with a plain text.

export type Service = 'Bridge' | 'Core';

export interface Deadlines {
  /** A whole request, reply read included. */
  requestMs: number;
  /** What an upload adds to `requestMs`: it may take a second for every this many bytes. */
  uploadBytesPerSecond: number;
  /** A stream fails once no byte has come for this long. */
  streamIdleMs: number;
}

const DEFAULT_DEADLINES: Deadlines = { requestMs: 15_000, uploadBytesPerSecond: 100_000, streamIdleMs: 60_000 };

/** Browser tests shorten the deadlines by setting `window.kestoDeadlines` before the page's scripts run. */
export function deadlines(): Deadlines {
  const override = (globalThis as { kestoDeadlines?: Partial<Deadlines> }).kestoDeadlines;
  return override ? { ...DEFAULT_DEADLINES, ...override } : DEFAULT_DEADLINES;
}

function timeoutText(service: Service): string {
  return `The ${service} did not answer in time`;
}

/** The deadline of a request that sends `uploadBytes` bytes of files. */
export function requestDeadlineMs(uploadBytes: number): number {
  const { requestMs, uploadBytesPerSecond } = deadlines();
  return requestMs + Math.ceil((uploadBytes / uploadBytesPerSecond) * 1000);
}

/** How a stream keeps its idle deadline from running out; a plain request uses neither. */
export interface Idle {
  /** Bytes came: the deadline starts again. */
  alive(): void;
  /** The stream waits for the user (an approval), not for the service: no deadline until the next bytes. */
  pause(): void;
}

/**
 * Runs `work` with a signal that aborts when the caller's does or when `ms` pass without a call of
 * `idle.alive`. A deadline that ran out fails with the service's own text, whatever the platform
 * made of the abort; the caller's own abort passes on untouched.
 */
export async function withDeadline<T>(
  service: Service,
  ms: number,
  caller: AbortSignal,
  work: (signal: AbortSignal, idle: Idle) => Promise<T>,
): Promise<T> {
  const expiry = new AbortController();
  // Bytes move the deadline without a new timer: a stream brings hundreds of chunks a second. The
  // timer, when it comes, looks whether the deadline moved meanwhile and waits out the rest.
  let lastAlive = performance.now();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const wait = (left: number) => (timer = setTimeout(check, left));
  const check = () => {
    const left = lastAlive + ms - performance.now();
    if (left > 0) wait(left);
    else expiry.abort(new Error(timeoutText(service)));
  };
  wait(ms);
  const idle: Idle = {
    alive() {
      lastAlive = performance.now();
      if (timer === undefined) wait(ms);
    },
    pause() {
      clearTimeout(timer);
      timer = undefined;
    },
  };
  try {
    return await work(AbortSignal.any([caller, expiry.signal]), idle);
  } catch (error) {
    if (expiry.signal.aborted && !caller.aborted) throw expiry.signal.reason;
    throw error;
  } finally {
    clearTimeout(timer);
  }
}
