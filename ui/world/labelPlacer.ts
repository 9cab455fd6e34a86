// Moves a label by transform and fades it, every frame. With typed CSS values the same value
// objects are rewritten in place, so a frame creates no strings; plain style text is the fallback.

/** Where a label goes: (x, y) pixels from the layer's top left corner, and its opacity. */
export interface LabelSpot {
  x: number;
  y: number;
  opacity: number;
}

export interface LabelPlacer {
  /** Centres the label on the spot. */
  place(spot: Readonly<LabelSpot>): void;
}

/** Positions go in quarter pixels, the finest step text is drawn at. */
const STEPS_PER_PIXEL = 4;
/** Opacity goes in hundredths: finer steps do not show, and a label fading with the veil under it changes them seldom. */
const OPACITY_STEPS = 100;

interface Styles {
  /** Moves the label to a position in whole steps. */
  move(x: number, y: number): void;
  /** Fades the label to an opacity in whole steps. */
  fade(opacity: number): void;
}

export function createLabelPlacer(label: HTMLElement): LabelPlacer {
  const styles = supportsTypedStyles(label) ? typedStyles(label) : styleText(label);
  // Whole steps rather than fractions: a whole number reaches the browser as it is, where a
  // fraction would first be boxed on the heap. A label that has not moved or faded a step is left alone.
  let shownX = Number.NaN;
  let shownY = Number.NaN;
  let shownOpacity = Number.NaN;
  return {
    place(spot) {
      const x = Math.round(STEPS_PER_PIXEL * spot.x) | 0;
      const y = Math.round(STEPS_PER_PIXEL * spot.y) | 0;
      if (x !== shownX || y !== shownY) {
        shownX = x;
        shownY = y;
        styles.move(x, y);
      }
      const opacity = Math.round(OPACITY_STEPS * spot.opacity) | 0;
      if (opacity !== shownOpacity) {
        shownOpacity = opacity;
        styles.fade(opacity);
      }
    },
  };
}

function supportsTypedStyles(label: HTMLElement): boolean {
  return (
    'attributeStyleMap' in label &&
    typeof CSS !== 'undefined' &&
    typeof CSS.px === 'function' &&
    typeof CSSTranslate === 'function' &&
    typeof CSSMathProduct === 'function' &&
    typeof CSSTransformValue === 'function'
  );
}

function typedStyles(label: HTMLElement): Styles {
  const styles = label.attributeStyleMap;
  const x = CSS.px(0);
  const y = CSS.px(0);
  const step = CSS.number(1 / STEPS_PER_PIXEL);
  const opacity = CSS.number(OPACITY_STEPS);
  const steppedOpacity = new CSSMathProduct(opacity, CSS.number(1 / OPACITY_STEPS));
  const transform = new CSSTransformValue([
    new CSSTranslate(new CSSMathProduct(x, step), new CSSMathProduct(y, step)),
    new CSSTranslate(CSS.percent(-50), CSS.percent(-50)),
  ]);
  return {
    move(steppedX, steppedY) {
      x.value = steppedX;
      y.value = steppedY;
      styles.set('transform', transform);
    },
    fade(steps) {
      opacity.value = steps;
      styles.set('opacity', steppedOpacity);
    },
  };
}

function styleText(label: HTMLElement): Styles {
  return {
    move(steppedX, steppedY) {
      label.style.transform = `translate(${steppedX / STEPS_PER_PIXEL}px, ${steppedY / STEPS_PER_PIXEL}px) translate(-50%, -50%)`;
    },
    fade(steps) {
      label.style.opacity = String(steps / OPACITY_STEPS);
    },
  };
}
