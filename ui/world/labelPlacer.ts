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

export function createLabelPlacer(label: HTMLElement): LabelPlacer {
  return supportsTypedStyles(label) ? typedPlacer(label) : textPlacer(label);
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

// Positions reach the browser as whole hundredths of a pixel: a whole number passes as it is,
// where a fraction would first be boxed on the heap, every label, every frame.
const HUNDREDTHS = 100;

function typedPlacer(label: HTMLElement): LabelPlacer {
  const styles = label.attributeStyleMap;
  const x = CSS.px(0);
  const y = CSS.px(0);
  const hundredth = CSS.number(1 / HUNDREDTHS);
  const opacity = CSS.number(1);
  const transform = new CSSTransformValue([
    new CSSTranslate(new CSSMathProduct(x, hundredth), new CSSMathProduct(y, hundredth)),
    new CSSTranslate(CSS.percent(-50), CSS.percent(-50)),
  ]);
  let shownOpacity = Number.NaN;
  return {
    place(spot) {
      x.value = Math.round(HUNDREDTHS * spot.x) | 0;
      y.value = Math.round(HUNDREDTHS * spot.y) | 0;
      styles.set('transform', transform);
      if (spot.opacity === shownOpacity) return;
      shownOpacity = spot.opacity;
      opacity.value = shownOpacity;
      styles.set('opacity', opacity);
    },
  };
}

function textPlacer(label: HTMLElement): LabelPlacer {
  return {
    place(spot) {
      label.style.transform = `translate(${spot.x}px, ${spot.y}px) translate(-50%, -50%)`;
      label.style.opacity = String(spot.opacity);
    },
  };
}
