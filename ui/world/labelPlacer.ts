// Moves a label by transform and fades it, every frame. With typed CSS values the same value
// objects are rewritten in place, so a frame creates no strings; plain style text is the fallback.

export interface LabelPlacer {
  /** Centres the label on (x, y) pixels from the layer's top left corner. */
  place(x: number, y: number, opacity: number): void;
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
    typeof CSSTransformValue === 'function'
  );
}

function typedPlacer(label: HTMLElement): LabelPlacer {
  const styles = label.attributeStyleMap;
  const x = CSS.px(0);
  const y = CSS.px(0);
  const opacity = CSS.number(1);
  const transform = new CSSTransformValue([new CSSTranslate(x, y), new CSSTranslate(CSS.percent(-50), CSS.percent(-50))]);
  let shownOpacity = Number.NaN;
  return {
    place(px, py, alpha) {
      x.value = px;
      y.value = py;
      styles.set('transform', transform);
      if (alpha === shownOpacity) return;
      shownOpacity = alpha;
      opacity.value = alpha;
      styles.set('opacity', opacity);
    },
  };
}

function textPlacer(label: HTMLElement): LabelPlacer {
  return {
    place(px, py, alpha) {
      label.style.transform = `translate(${px}px, ${py}px) translate(-50%, -50%)`;
      label.style.opacity = String(alpha);
    },
  };
}
