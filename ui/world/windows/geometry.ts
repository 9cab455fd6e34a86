// Where each specialist's windows stand: a fixed arrangement per specialist, sized from the
// application window's inner width W and height H at every redraw.
import type { Specialist } from '../catalog';

export type Entrance = 'fromL' | 'fromR' | 'fromT';

/** What a window holds; the same slot of the same specialist is the same window. */
export type WindowSlot =
  | 'chat'
  | 'mission'
  | 'activity'
  | 'overview'
  | 'revenue'
  | 'work'
  | 'status'
  | 'systems'
  | 'today'
  | 'plumora'
  | 'mailroom'
  | 'calendar'
  | 'actions'
  | 'team'
  | 'priorities'
  | 'latest';

export interface WindowFrame {
  readonly slot: WindowSlot;
  readonly title: string;
  readonly x: number;
  readonly y: number;
  readonly width: number;
  /** Undefined: the window fits its content. */
  readonly height?: number;
  /** For a window that fits its content: how tall it may grow before its body scrolls. */
  readonly maxHeight?: number;
  readonly entrance: Entrance;
  readonly delay: number;
}

export interface ScreenSize {
  readonly width: number;
  readonly height: number;
}

export const clamp = (value: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, value));

/** Width of the windows along the right edge. */
export const sideWidth = (w: number) => Math.min(470, 0.31 * w);

/** Left edge of the windows along the right edge. */
export const rightEdge = (w: number) => w - sideWidth(w) - 26;

export const DEFAULT_WINDOW_COLOUR = '#7FE3B6';

/** The window colour of a specialist: its lit palette colour. */
export const windowColour = (specialist: Specialist) => specialist.palette?.[0] ?? DEFAULT_WINDOW_COLOUR;

type Frame = Omit<WindowFrame, 'slot' | 'title'>;

const frame = (slot: WindowSlot, title: string, rest: Frame): WindowFrame => ({ slot, title, ...rest });

/** The windows of a specialist in creation order; none for a specialist without an arrangement. */
export function arrangement(specialist: Specialist, { width: w, height: h }: ScreenSize): WindowFrame[] {
  const side = sideWidth(w);
  const right = rightEdge(w);
  const chat = (rest: Frame) => frame('chat', `Chat · ${specialist.name}`, rest);

  if (specialist.custom) {
    const m = clamp(w - side - 180, 420, 560);
    return [
      frame('mission', `${specialist.name} · mission`, { x: 96, y: 108, width: m, entrance: 'fromT', delay: 0 }),
      frame('activity', 'Activity', { x: right, y: 108, width: side, entrance: 'fromR', delay: 120 }),
      chat({ x: 96, y: 470, width: m, height: Math.max(230, h - 562), entrance: 'fromL', delay: 80 }),
    ];
  }

  switch (specialist.id) {
    case 'financien': {
      const m = clamp(w - side - 180, 420, 620);
      return [
        frame('overview', 'Finance · overview', { x: 96, y: 108, width: m, entrance: 'fromT', delay: 0 }),
        frame('revenue', 'Revenue sources', { x: right, y: 108, width: side, entrance: 'fromR', delay: 120 }),
        chat({ x: 96, y: 480, width: 430, height: Math.max(240, h - 572), entrance: 'fromL', delay: 60 }),
        frame('work', 'Work · Finance', {
          x: right,
          y: 438,
          width: side,
          height: Math.max(220, h - 530),
          entrance: 'fromR',
          delay: 200,
        }),
      ];
    }
    case 'ops-tandeo': {
      const m = clamp(w - side - 494, 380, 540);
      return [
        frame('status', 'Status · Tandeo', { x: 96, y: 108, width: 320, height: h - 200, entrance: 'fromL', delay: 0 }),
        frame('systems', 'Systems & sources', { x: 434, y: 108, width: m, height: 300, entrance: 'fromT', delay: 100 }),
        chat({ x: 434, y: 428, width: m, height: Math.max(220, h - 520), entrance: 'fromT', delay: 160 }),
        frame('today', 'Today · Tandeo', { x: right, y: 108, width: side, height: h - 200, entrance: 'fromR', delay: 220 }),
      ];
    }
    case 'ops-plumora': {
      const x0 = Math.max(110, 0.5 * w - 520);
      return [
        frame('plumora', 'Ops · Plumora', { x: x0, y: 130, width: 620, entrance: 'fromT', delay: 0 }),
        chat({ x: w - 486, y: 130, width: 460, height: Math.min(520, h - 260), entrance: 'fromR', delay: 140 }),
      ];
    }
    case 'communicatie': {
      const m = clamp(w - 960, 380, 560);
      return [
        chat({ x: 96, y: 108, width: 400, height: h - 200, entrance: 'fromL', delay: 0 }),
        frame('mailroom', 'Mailroom', { x: 514, y: 108, width: m, height: h - 200, entrance: 'fromT', delay: 100 }),
        frame('calendar', 'Calendar', { x: w - 386, y: 108, width: 360, entrance: 'fromR', delay: 180 }),
        frame('actions', 'Actions', { x: w - 386, y: Math.min(400, h - 340), width: 360, entrance: 'fromR', delay: 240 }),
      ];
    }
    case 'chief-of-staff': {
      const m = clamp(w - 980, 400, 620);
      return [
        frame('team', 'Team', { x: 96, y: 108, width: 340, height: h - 200, entrance: 'fromL', delay: 0 }),
        frame('priorities', 'What matters now', { x: 454, y: 108, width: m, entrance: 'fromT', delay: 100 }),
        chat({ x: w - 466, y: 108, width: 440, height: h - 200, entrance: 'fromR', delay: 180 }),
      ];
    }
    case 'ochtendbriefing': {
      const m = clamp(w - 980, 400, 600);
      return [
        chat({ x: 96, y: 108, width: 420, height: h - 200, entrance: 'fromL', delay: 0 }),
        frame('latest', 'Latest briefing', { x: 534, y: 108, width: m, height: h - 200, entrance: 'fromT', delay: 100 }),
        frame('status', 'Status', { x: w - 386, y: 108, width: 360, entrance: 'fromR', delay: 160 }),
        frame('actions', 'Actions', { x: w - 386, y: Math.min(470, h - 300), width: 360, entrance: 'fromR', delay: 220 }),
      ];
    }
    default:
      return [];
  }
}

/** What the windows keep clear of: the rail on the left, the voice bar below, and an edge. */
export const FREE_AREA = { left: 88, top: 70, right: 16, bottom: 84 } as const;
/** The least height a chat window keeps, so its latest turns show above its input. */
export const MIN_CHAT_HEIGHT = 220;
/** The least height any other window keeps. */
export const MIN_WINDOW_HEIGHT = 120;
const STACK_GAP = 18;

/** `lower` stands below `upper` in the same column, without overlapping it as designed. */
const below = (upper: WindowFrame, lower: WindowFrame) =>
  lower.y >= upper.y + (upper.height ?? 0) && lower.x < upper.x + upper.width && upper.x < lower.x + lower.width;

/**
 * Fits an arrangement into the free area of a window too small for it. A window that reaches
 * below the free area first gives up height down to its least height, then rises; a window above
 * a risen one in the same column then stops short of it, its body scrolling. Arrangements that
 * fit are left as they are, and each window is kept inside the free area's sides.
 */
export function fitToScreen(frames: readonly WindowFrame[], { width: w, height: h }: ScreenSize): WindowFrame[] {
  const bottom = h - FREE_AREA.bottom;
  const placed = frames.map((frame): WindowFrame => {
    const width = Math.min(frame.width, w - FREE_AREA.left - FREE_AREA.right);
    const x = clamp(frame.x, FREE_AREA.left, w - FREE_AREA.right - width);
    if (frame.height === undefined) return { ...frame, x, width };
    const least = frame.slot === 'chat' ? MIN_CHAT_HEIGHT : MIN_WINDOW_HEIGHT;
    const height = Math.min(frame.height, Math.max(least, bottom - frame.y), bottom - FREE_AREA.top);
    const y = Math.max(FREE_AREA.top, Math.min(frame.y, bottom - height));
    return { ...frame, x, y, width, height };
  });
  const risen = placed.flatMap((frame, index) => (frame.y < frames[index].y ? [{ designed: frames[index], frame }] : []));
  return placed.map((frame, index) => {
    const next = risen
      .filter((other) => below(frames[index], other.designed))
      .reduce((top, other) => Math.min(top, other.frame.y - STACK_GAP), bottom);
    const room = Math.max(MIN_WINDOW_HEIGHT, next - frame.y);
    if (frame.height === undefined) return { ...frame, maxHeight: room };
    return frame.height > room ? { ...frame, height: room } : frame;
  });
}
