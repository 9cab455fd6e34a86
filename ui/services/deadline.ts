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

export const DEFAULT_DEADLINES: Deadlines = { requestMs: 15_000, uploadBytesPerSecond: 100_000, streamIdleMs: 60_000 };

/** Browser tests shorten the deadlines by setting `window.kestoDeadlines` before the page's scripts run. */
export function deadlines(): Deadlines {
  const override = (globalThis as { kestoDeadlines?: Partial<Deadlines> }).kestoDeadlines;
  return override ? { ...DEFAULT_DEADLINES, ...override } : DEFAULT_DEADLINES;
}

export function timeoutText(service: Service): string {
  return `The ${service} did not answer in time`;
}

/** The deadline of a request that sends `uploadBytes` bytes of files. */
export function requestDeadlineMs(uploadBytes: number): number {
  const { requestMs, uploadBytesPerSecond } = deadlines();
  return requestMs + Math.ceil((uploadBytes / uploadBytesPerSecond) * 1000);
}

/**
 * Runs `work` with a signal that aborts when the caller's does or when `ms` pass without a call of
 * `alive` (which a stream calls for every chunk; a plain request never does). A deadline that ran
 * out fails with the service's own text, whatever the platform made of the abort; the caller's own
 * abort passes on untouched.
 */
export async function withDeadline<T>(
  service: Service,
  ms: number,
  caller: AbortSignal,
  work: (signal: AbortSignal, alive: () => void) => Promise<T>,
): Promise<T> {
  const expiry = new AbortController();
  const expire = () => expiry.abort(new Error(timeoutText(service)));
  let timer = setTimeout(expire, ms);
  const alive = () => {
    clearTimeout(timer);
    timer = setTimeout(expire, ms);
  };
  try {
    return await work(AbortSignal.any([caller, expiry.signal]), alive);
  } catch (error) {
    if (expiry.signal.aborted && !caller.aborted) throw expiry.signal.reason;
    throw error;
  } finally {
    clearTimeout(timer);
  }
}
