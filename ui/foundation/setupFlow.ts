// The first-start installer as a plain state machine: the setup screen only draws its snapshot.
import { errorText } from './errorText';
import { invokeHost, listenHost } from './host';

export type SetupPhase = 'checking' | 'ready' | 'running' | 'done' | 'failed';

export interface SetupState {
  readonly phase: SetupPhase;
  readonly percent: number;
  readonly stepText: string;
  readonly errorText: string;
}

export interface SetupProgress {
  percent: number;
  message: string;
}

export interface SetupFlow {
  snapshot(): SetupState;
  subscribe(listener: () => void): () => void;
  /** Starts the installer; also what "Try again" does. */
  install(): void;
  /** Drops every host subscription, including ones still being made. */
  dispose(): void;
}

export const initialSetupState: SetupState = { phase: 'checking', percent: 0, stepText: '', errorText: '' };

/** Checks the installation once and follows the installer's events until disposed. */
export function startSetupFlow(onInstalled: () => void): SetupFlow {
  let state = initialSetupState;
  let disposed = false;
  const listeners = new Set<() => void>();
  const unsubscribes: Array<() => void> = [];

  const update = (change: Partial<SetupState>) => {
    if (disposed) return;
    state = { ...state, ...change };
    for (const listener of listeners) listener();
  };

  invokeHost<string>('setup_state')
    .catch(() => 'missing')
    .then((answer) => {
      if (disposed) return;
      if (answer === 'installed') onInstalled();
      else update({ phase: 'ready' });
    });

  const follow = async () => {
    const handlers: Array<[string, (payload: unknown) => void]> = [
      ['setup:progress', (payload) => {
        const progress = payload as SetupProgress;
        update({ percent: progress.percent, stepText: progress.message });
      }],
      ['setup:done', () => update({ percent: 100, phase: 'done' })],
      ['setup:failed', (payload) => update({ errorText: errorText(payload), phase: 'failed' })],
    ];
    for (const [event, handle] of handlers) {
      const unsubscribe = await listenHost<unknown>(event, (hostEvent) => handle(hostEvent.payload));
      // A screen that went away while this subscription was being made must not keep it.
      if (disposed) {
        unsubscribe();
        return;
      }
      unsubscribes.push(unsubscribe);
    }
  };
  follow().catch(() => {});

  return {
    snapshot: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    install() {
      update({ phase: 'running', errorText: '', percent: 1, stepText: 'Starting…' });
      invokeHost<null>('run_setup').catch((failure: unknown) =>
        update({ errorText: errorText(failure), phase: 'failed' }),
      );
    },
    dispose() {
      disposed = true;
      listeners.clear();
      for (const unsubscribe of unsubscribes.splice(0)) unsubscribe();
    },
  };
}
