// A stand-in for the native host's page interface, for tests that drive the setup screen.
import type { HostEvent, KestoHost } from './host';

type Handler = (event: HostEvent) => void;

export interface FakeHost extends KestoHost {
  /** Commands called, in order, with their arguments. */
  readonly calls: Array<[string, Record<string, unknown> | undefined]>;
  /** Events whose handler has been removed. */
  readonly unsubscribed: string[];
  emit(event: string, payload: unknown): void;
  subscribedEvents(): string[];
}

export function createFakeHost(commands: Record<string, () => Promise<unknown>>): FakeHost {
  const handlers = new Map<string, Set<Handler>>();
  const calls: FakeHost['calls'] = [];
  const unsubscribed: string[] = [];
  return {
    calls,
    unsubscribed,
    invoke(name, args) {
      calls.push([name, args]);
      const command = commands[name];
      return command ? command() : Promise.reject(`unknown command ${name}`);
    },
    async listen(event, handler) {
      const set = handlers.get(event) ?? new Set<Handler>();
      handlers.set(event, set);
      set.add(handler);
      return () => {
        set.delete(handler);
        unsubscribed.push(event);
      };
    },
    emit(event, payload) {
      for (const handler of handlers.get(event) ?? []) handler({ event, payload });
    },
    subscribedEvents: () => [...handlers].filter(([, set]) => set.size > 0).map(([event]) => event),
  };
}
