// The one seam between the page and the native host. The host injects `window.kestoHost`
// before the page's scripts run; in a plain browser it is absent and every command fails.

export interface HostEvent<T = unknown> {
  event: string;
  payload: T;
}

export interface KestoHost {
  invoke(name: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (event: HostEvent) => void): Promise<() => void>;
}

declare global {
  interface Window {
    kestoHost?: KestoHost;
  }
}

const HOST_ABSENT = 'Kesto host is not available';

export function invokeHost<T>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  const host = window.kestoHost;
  if (!host) return Promise.reject(new Error(HOST_ABSENT));
  return host.invoke(name, args) as Promise<T>;
}

export function listenHost<T>(event: string, handler: (event: HostEvent<T>) => void): Promise<() => void> {
  const host = window.kestoHost;
  if (!host) return Promise.resolve(() => {});
  return host.listen(event, handler as (event: HostEvent) => void);
}
