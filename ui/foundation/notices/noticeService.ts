// The main screen's notice line: any layer reports a notice or a failure here and the line shows
// the newest, one at a time. The line's view decides how long a notice stays; this only holds it.

export interface Notice {
  /** Tells one notice from the next even when their texts are equal. */
  readonly id: number;
  readonly text: string;
}

export interface NoticeService {
  /** Shows `text` in place of the notice on screen; blank text shows nothing. */
  show(text: string): void;
  /** Takes the notice away; with an id, only when that notice is still the one shown. */
  dismiss(id?: number): void;
  current(): Notice | null;
  subscribe(listener: () => void): () => void;
}

export function createNoticeService(): NoticeService {
  let shown: Notice | null = null;
  let nextId = 1;
  const listeners = new Set<() => void>();
  const replace = (notice: Notice | null) => {
    shown = notice;
    for (const listener of [...listeners]) listener();
  };
  return {
    show(text) {
      const trimmed = text.trim();
      if (trimmed) replace({ id: nextId++, text: trimmed });
    },
    dismiss(id) {
      if (shown && (id === undefined || shown.id === id)) replace(null);
    },
    current: () => shown,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

export const notices = createNoticeService();

/** Reports a notice or a failure on the main screen's notice line. */
export const showNotice = (text: string) => notices.show(text);
