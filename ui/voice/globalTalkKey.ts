// The global hold-to-talk key: the host grabs the chosen combination while the setting is on, so
// holding it in any program talks to the assistant, and reports each press and release.
import { errorText } from '../foundation/errorText';
import type { TalkKeySetting } from '../foundation/settings';
import { createStore } from '../foundation/store';

export type TalkKeyState =
  | { readonly kind: 'off' }
  | { readonly kind: 'binding'; readonly combination: string }
  /** `bound`: the combination as the host holds it, which a desktop may write its own way. */
  | { readonly kind: 'on'; readonly combination: string; readonly bound: string }
  | { readonly kind: 'failed'; readonly combination: string; readonly error: string };

export interface GlobalTalkKeyDeps {
  /** The host grabs the combination in place of the one it holds, or lets go for null; answers the combination bound. */
  setTalkKey(combination: string | null): Promise<unknown>;
  /** The handler receives the event's payload, as the host sent it. */
  listen(event: 'talk:down' | 'talk:up', handler: (payload: unknown) => void): Promise<() => void>;
  /** `pressedAt`: when the host saw the press (milliseconds since 1970), where it said. */
  onDown(pressedAt?: number): void;
  onUp(): void;
}

/** The press time a talk:down carries, if it is one. */
function pressTime(payload: unknown): number | undefined {
  const at = (payload as { at?: unknown } | null)?.at;
  return typeof at === 'number' && Number.isFinite(at) ? at : undefined;
}

export interface GlobalTalkKey {
  snapshot(): TalkKeyState;
  subscribe(listener: () => void): () => void;
  /** Starts listening to the host's presses and releases. */
  start(): void;
  /** Brings the host in line with the setting; the same setting again asks nothing. */
  apply(setting: TalkKeySetting): void;
  /** Stops listening and lets go of the key. */
  dispose(): void;
}

const OFF: TalkKeyState = { kind: 'off' };

export function createGlobalTalkKey(deps: GlobalTalkKeyDeps): GlobalTalkKey {
  const store = createStore<TalkKeyState>(OFF);
  let applied: string | null = null;
  let request = 0;
  let disposed = false;

  let removers: Array<Promise<() => void>> = [];

  const ask = (combination: string | null) => {
    const mine = ++request;
    store.update(() => (combination === null ? OFF : { kind: 'binding', combination }));
    deps.setTalkKey(combination).then(
      (bound) => {
        if (mine !== request || disposed || combination === null) return;
        store.update(() => ({ kind: 'on', combination, bound: typeof bound === 'string' ? bound : combination }));
      },
      (error: unknown) => {
        if (mine !== request || disposed) return;
        store.update(() => (combination === null ? OFF : { kind: 'failed', combination, error: errorText(error) }));
      },
    );
  };

  return {
    snapshot: store.snapshot,
    subscribe: store.subscribe,
    start() {
      if (disposed || removers.length > 0) return;
      removers = [
        deps.listen('talk:down', (payload) => deps.onDown(pressTime(payload))),
        deps.listen('talk:up', () => deps.onUp()),
      ];
    },
    apply(setting) {
      const wanted = setting.on ? setting.combination : null;
      if (disposed || wanted === applied) return;
      applied = wanted;
      ask(wanted);
    },
    dispose() {
      if (disposed) return;
      disposed = true;
      for (const remover of removers) void remover.then((remove) => remove());
      if (applied !== null) void deps.setTalkKey(null).catch(() => undefined);
    },
  };
}
