import { useEffect } from 'preact/hooks';
import { useSyncExternalStore } from '../viewHooks';
import { notices as defaultNotices, type NoticeService } from './noticeService';
import './notices.css';

/** Long enough to read a line of two dozen words. */
export const NOTICE_SHOWN_MS = 6000;

/**
 * Placed once by the main screen above the voice bar. The live region stays in the page while it
 * is empty, so screen readers announce each notice that appears in it.
 */
export function NoticeLine({ notices = defaultNotices }: { notices?: NoticeService }) {
  const notice = useSyncExternalStore(notices.subscribe, notices.current);

  useEffect(() => {
    if (!notice) return;
    const timer = setTimeout(() => notices.dismiss(notice.id), NOTICE_SHOWN_MS);
    return () => clearTimeout(timer);
  }, [notice, notices]);

  return (
    <div class="notice-line" role="status" aria-live="polite">
      {notice && (
        <div class="notice" key={notice.id}>
          <span class="notice-text">{notice.text}</span>
          <button type="button" class="notice-close" aria-label="Dismiss notice" onClick={() => notices.dismiss(notice.id)}>
            ×
          </button>
        </div>
      )}
    </div>
  );
}
