// One stacking order for everything that floats over the main screen: each new or pressed window
// takes the next value and so lands on top. The count never goes back, so a value is never reused.

export interface StackingCounter {
  /** The next value, above every value given before. */
  next(): number;
}

/** The first value given is `start + 1`. */
export function createStackingCounter(start = 41): StackingCounter {
  let top = start;
  return { next: () => ++top };
}
