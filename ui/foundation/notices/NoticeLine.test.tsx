import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { createNoticeService, type NoticeService } from './noticeService';
import { NOTICE_SHOWN_MS, NoticeLine } from './NoticeLine';

let notices: NoticeService;

beforeEach(() => {
  vi.useFakeTimers();
  notices = createNoticeService();
  render(<NoticeLine notices={notices} />);
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const region = () => screen.getByRole('status');
const shownTexts = () => [...region().querySelectorAll('.notice-text')].map((node) => node.textContent);

describe('notice line', () => {
  it('is a polite live region that stays in the page while empty', () => {
    expect(region().getAttribute('aria-live')).toBe('polite');
    expect(shownTexts()).toEqual([]);
    act(() => notices.show('   '));
    expect(shownTexts()).toEqual([]);
  });

  it('shows one notice at a time, the newest, for its own full time', () => {
    act(() => notices.show('Morning digest ran'));
    act(() => {
      vi.advanceTimersByTime(NOTICE_SHOWN_MS - 1000);
    });
    act(() => notices.show('Morning digest paused'));
    expect(shownTexts()).toEqual(['Morning digest paused']);
    // The first notice's time runs out; the newer one stays its own full time.
    act(() => {
      vi.advanceTimersByTime(1000);
    });
    expect(shownTexts()).toEqual(['Morning digest paused']);
    act(() => {
      vi.advanceTimersByTime(NOTICE_SHOWN_MS - 1000);
    });
    expect(shownTexts()).toEqual([]);
  });

  it('shows the same text again as a new notice', () => {
    act(() => notices.show('rule removed'));
    const first = notices.current()!.id;
    act(() => notices.show('rule removed'));
    expect(notices.current()!.id).not.toBe(first);
    act(() => notices.dismiss(first));
    expect(shownTexts()).toEqual(['rule removed']);
  });

  it('goes at once by its dismiss button or by a dismissal of the line', () => {
    act(() => notices.show('Upload failed'));
    fireEvent.click(screen.getByRole('button', { name: 'Dismiss notice' }));
    expect(shownTexts()).toEqual([]);
    act(() => notices.show('Upload failed again'));
    act(() => notices.dismiss());
    expect(shownTexts()).toEqual([]);
  });
});
