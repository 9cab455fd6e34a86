// How finely and how often the world draws. While frames come slower than their budget the drawing
// level steps down (multisampling and the frosted glass over the world off first, then ever fewer
// pixels), unless the last step down did
// not make frames faster (a slow display or a busy page, not the drawing): that step is taken back.
// While frames come fast it steps back up after a wait, a wait that doubles each time a step up
// proves too slow. With nothing
// changed on screen for a while the world idles: fewer frames, one level coarser. The frame loop
// calls this every frame, so it keeps its numbers in typed arrays and never allocates.

export interface DrawingLevel {
  /** Share of the screen's pixels per CSS pixel, along each axis. */
  readonly scale: number;
  readonly multisample: boolean;
  /** Panels over the world blur what is behind them; redone for every frame, it costs more than the world. */
  readonly glass: boolean;
}

export const DRAWING_LEVELS: readonly DrawingLevel[] = [
  { scale: 1, multisample: true, glass: true },
  { scale: 1, multisample: false, glass: false },
  { scale: 0.75, multisample: false, glass: false },
  { scale: 0.56, multisample: false, glass: false },
  { scale: 0.42, multisample: false, glass: false },
  { scale: 0.32, multisample: false, glass: false },
];

export interface PaceSettings {
  /** A frame interval above this counts as slow (40 frames a second). */
  budgetMs: number;
  /** Frames of a window; it is judged at this many, or at `windowMs` with at least `minFrames`. */
  windowFrames: number;
  windowMs: number;
  minFrames: number;
  /** Frames left unjudged after a level change, while the new drawing buffer settles. */
  settleFrames: number;
  /** A gap this long is a pause (hidden window, stalled page), not a slow frame. */
  pauseMs: number;
  /** Wait before the first step up after a change; doubles on each failed step up, up to `maxWaitMs`. */
  raiseWaitMs: number;
  maxWaitMs: number;
  /** Unchanged this long, the world idles. */
  idleAfterMs: number;
  /** Time between idle frames; where frames were slow (any level but the first), `slowIdleFrameMs`. */
  idleFrameMs: number;
  slowIdleFrameMs: number;
}

export const PACE: PaceSettings = {
  budgetMs: 25,
  windowFrames: 16,
  windowMs: 500,
  minFrames: 4,
  settleFrames: 2,
  pauseMs: 3000,
  raiseWaitMs: 2000,
  maxWaitMs: 60_000,
  idleAfterMs: 4000,
  idleFrameMs: 50,
  slowIdleFrameMs: 500,
};

export interface FramePace {
  /**
   * Called at the start of every drawn frame with its frame time; answers the index of the level to
   * draw at. Idle, that is one coarser than the judged level where that is the first, else the coarsest.
   */
  frame(now: number): number;
  /** Milliseconds to wait after this frame before asking for the next; 0 for the next display frame. */
  delay(): number;
  /** Something on screen changed at `now`: full pace again. */
  wake(now: number): void;
  /** The level frames are judged at, idle or not; the glass follows this one. */
  level(): number;
  idle(): boolean;
}

// Slots of the pace's clock.
const LAST_FRAME = 0;
const WINDOW_START = 1;
const CHANGED_AT = 2;
const LAST_WAKE = 3;
/** A step down must shorten the mean interval to this share (in hundredths) to count as helping. */
const HELPS_PERCENT = 95;
/** Frames this much slower (in hundredths) than before a step down that did not help try stepping down again. */
const MUCH_SLOWER_PERCENT = 125;

export function createFramePace(levels = DRAWING_LEVELS.length, settings: PaceSettings = PACE): FramePace {
  const last = levels - 1;
  const clock = new Float64Array(4);
  let begun = false;
  let level = 0;
  let counted = 0;
  let slow = 0;
  // Whole milliseconds of the window's intervals. The judging below runs too seldom to be optimised,
  // and unoptimised code boxes every fraction it computes, so it counts in whole numbers only.
  let windowSum = 0;
  let settling = 0;
  let idle = false;
  let raiseWait = settings.raiseWaitMs;
  // A step up on trial: slow frames right after it undo it and double the wait.
  let onTrial = false;
  // The last step down is judged by the next window: taken back when it did not help.
  let steppedDown = false;
  // The window that made the last step down.
  let beforeSum = 0;
  let beforeCount = 1;
  // Set when stepping down did not help; no further step down until frames get much slower.
  let helpless = false;

  const startWindow = (now: number) => {
    counted = 0;
    slow = 0;
    windowSum = 0;
    clock[WINDOW_START] = now;
  };
  const changeLevel = (to: number, now: number) => {
    level = to;
    clock[CHANGED_AT] = now;
    settling = settings.settleFrames;
  };
  /** Whether this window's mean interval is above `percent` hundredths of the one before the last step down. */
  const slowerThanBefore = (percent: number) => 100 * windowSum * beforeCount > percent * beforeSum * counted;

  const judge = (now: number, waitedToRaise: boolean) => {
    const justStepped = steppedDown;
    steppedDown = false;
    if (helpless && slowerThanBefore(MUCH_SLOWER_PERCENT)) helpless = false;
    if (2 * slow > counted) {
      if (onTrial) raiseWait = Math.min(settings.maxWaitMs, 2 * raiseWait);
      onTrial = false;
      if (justStepped && slowerThanBefore(HELPS_PERCENT)) {
        helpless = true;
        changeLevel(level - 1, now);
      } else if (level < last && !helpless) {
        beforeSum = windowSum;
        beforeCount = counted;
        steppedDown = true;
        changeLevel(level + 1, now);
      } else clock[CHANGED_AT] = now;
    } else if (slow === 0) {
      helpless = false;
      // A trial survives a whole fast window; the next step up waits as long as this one did.
      onTrial = false;
      if (level > 0 && waitedToRaise) {
        changeLevel(level - 1, now);
        onTrial = true;
      }
    }
    startWindow(now);
  };

  return {
    frame(now) {
      // Flags rather than NaN slots: Number.isNaN would box the number it is given.
      if (!begun) {
        begun = true;
        clock[LAST_FRAME] = now - 2 * settings.pauseMs;
        clock[CHANGED_AT] = now;
        clock[LAST_WAKE] = now;
      }
      const interval = now - clock[LAST_FRAME];
      clock[LAST_FRAME] = now;
      if (!idle && now - clock[LAST_WAKE] >= settings.idleAfterMs) idle = true;
      if (idle) return level === 0 ? Math.min(last, 1) : last;
      // Unjudged: the first frame, a pause, and the frames just after a change of level or pace.
      if (interval > settings.pauseMs || settling > 0) {
        if (settling > 0) settling--;
        startWindow(now);
        return level;
      }
      counted++;
      windowSum = (windowSum + interval) | 0;
      if (interval > settings.budgetMs) slow++;
      if (
        counted >= settings.windowFrames ||
        (counted >= settings.minFrames && now - clock[WINDOW_START] >= settings.windowMs)
      ) {
        judge(now, now - clock[CHANGED_AT] >= raiseWait);
      }
      return level;
    },
    delay: () => (!idle ? 0 : level === 0 ? settings.idleFrameMs : settings.slowIdleFrameMs),
    wake(now) {
      clock[LAST_WAKE] = now;
      if (!idle) return;
      idle = false;
      settling = settings.settleFrames;
    },
    level: () => level,
    idle: () => idle,
  };
}
