// In-window confirm and prompt dialogs that any panel can await. One host view draws them; without
// a host (during setup) every dialog is refused at once.

export interface ConfirmOptions {
  body?: string;
  /** Label of the accepting button; "Confirm" when not given. */
  ok?: string;
  /** Styles the accepting button as destructive. */
  danger?: boolean;
}

export interface PromptOptions {
  body?: string;
  placeholder?: string;
  /** Initial text of the input. */
  value?: string;
  /** Label of the accepting button; "OK" when not given. */
  ok?: string;
  /** Hides the typed characters, for credentials. */
  masked?: boolean;
}

interface RequestBase {
  /** Tells one request from the next even when their texts are equal. */
  readonly id: number;
  readonly title: string;
  readonly body: string;
  readonly ok: string;
}

export interface ConfirmRequest extends RequestBase {
  readonly kind: 'confirm';
  readonly danger: boolean;
}

export interface PromptRequest extends RequestBase {
  readonly kind: 'prompt';
  readonly placeholder: string;
  readonly value: string;
  readonly masked: boolean;
}

export type DialogRequest = ConfirmRequest | PromptRequest;

export interface DialogService {
  confirm(title: string, options?: ConfirmOptions): Promise<boolean>;
  /** The typed text trimmed; null when cancelled or blank. */
  prompt(title: string, options?: PromptOptions): Promise<string | null>;
  /** The request on screen, if any. */
  current(): DialogRequest | null;
  subscribe(listener: () => void): () => void;
  /** Answers the request on screen: accepted or cancelled, with the input's text for a prompt. */
  answer(accepted: boolean, text?: string): void;
  /** Registers the one host view; the returned operation unregisters it. */
  attachHost(): () => void;
}

interface Shown {
  request: DialogRequest;
  settle(accepted: boolean, text: string): void;
}

export function createDialogService(): DialogService {
  let shown: Shown | null = null;
  let host: object | null = null;
  let nextId = 1;
  const listeners = new Set<() => void>();
  const notify = () => {
    for (const listener of listeners) listener();
  };

  const refuseShown = () => {
    const refused = shown;
    shown = null;
    refused?.settle(false, '');
  };

  const show = (request: DialogRequest, settle: Shown['settle']) => {
    // Never left hanging: a request replaced on screen is refused.
    refuseShown();
    shown = { request, settle };
    notify();
  };

  return {
    confirm(title, { body = '', ok = 'Confirm', danger = false } = {}) {
      if (!host) return Promise.resolve(false);
      return new Promise((resolve) =>
        show({ kind: 'confirm', id: nextId++, title, body, ok, danger }, (accepted) => resolve(accepted)),
      );
    },
    prompt(title, { body = '', placeholder = '', value = '', ok = 'OK', masked = false } = {}) {
      if (!host) return Promise.resolve(null);
      return new Promise((resolve) =>
        show({ kind: 'prompt', id: nextId++, title, body, placeholder, value, ok, masked }, (accepted, text) =>
          resolve(accepted ? text.trim() || null : null),
        ),
      );
    },
    current: () => shown?.request ?? null,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    answer(accepted, text = '') {
      const answered = shown;
      if (!answered) return;
      shown = null;
      answered.settle(accepted, text);
      notify();
    },
    attachHost() {
      const token = {};
      host = token;
      return () => {
        if (host !== token) return;
        host = null;
        // Whoever awaits the dialog on screen gets the refusing answer rather than none.
        refuseShown();
        notify();
      };
    },
  };
}

export const dialogService = createDialogService();

export const confirmDialog = (title: string, options?: ConfirmOptions) => dialogService.confirm(title, options);

export const promptDialog = (title: string, options?: PromptOptions) => dialogService.prompt(title, options);
