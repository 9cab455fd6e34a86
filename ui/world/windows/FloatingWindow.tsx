// A glass window over the world: slides in after its delay, moves by its title bar, comes to the
// front when pressed. It stands at (x, y) until it is dragged, and where it was dragged afterwards;
// its size follows the props at every render, and it never leaves the screen it is drawn on.
import type { ComponentChildren } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import type { StackingCounter } from '../../foundation/stacking';
import { clamp, type Entrance, type ScreenSize } from './geometry';

export interface FloatingWindowProps {
  title: string;
  /** Colour of the title bar's dot. */
  colour: string;
  x: number;
  y: number;
  width: number;
  /** Undefined: the window fits its content. */
  height?: number;
  /** For a window that fits its content: how tall it may grow. */
  maxHeight?: number;
  /** The application window's inner size. */
  screen: ScreenSize;
  entrance: Entrance;
  /** Milliseconds before the entrance. */
  delay: number;
  stacking: StackingCounter;
  onClose(): void;
  /** Extra class of the body, for windows that lay it out themselves. */
  bodyClass?: string;
  children: ComponentChildren;
}

const ENTRANCE_LEAD_MS = 20;

interface Point {
  x: number;
  y: number;
}

export function FloatingWindow(props: FloatingWindowProps) {
  const { title, colour, entrance, stacking, screen, onClose, bodyClass, children } = props;
  const [dragged, setDragged] = useState<Point | null>(null);
  const width = Math.min(props.width, screen.width);
  const height = props.height === undefined ? undefined : Math.min(props.height, screen.height);
  const position = {
    x: clamp(dragged?.x ?? props.x, 0, screen.width - width),
    y: clamp(dragged?.y ?? props.y, 0, screen.height - (height ?? 0)),
  };
  const maxHeight = height === undefined ? Math.min(props.maxHeight ?? Infinity, screen.height - position.y) : undefined;
  const [layer, setLayer] = useState(() => stacking.next());
  const [shown, setShown] = useState(false);
  const [dragging, setDragging] = useState(false);
  const endDrag = useRef<(() => void) | null>(null);
  const delay = useRef(props.delay);

  useEffect(() => {
    const timer = setTimeout(() => setShown(true), ENTRANCE_LEAD_MS + delay.current);
    return () => {
      clearTimeout(timer);
      endDrag.current?.();
    };
  }, []);

  const startDrag = (event: PointerEvent) => {
    if (event.button !== 0 || (event.target as Element).closest('.fwin-close')) return;
    event.preventDefault();
    // The pointer keeps its offset to the window's corner wherever it goes on the screen.
    const start = { x: event.clientX, y: event.clientY };
    const from = position;
    const move = (moved: PointerEvent) =>
      setDragged({ x: from.x + moved.clientX - start.x, y: from.y + moved.clientY - start.y });
    const stop = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', stop);
      window.removeEventListener('pointercancel', stop);
      endDrag.current = null;
      setDragging(false);
    };
    endDrag.current?.();
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', stop);
    window.addEventListener('pointercancel', stop);
    endDrag.current = stop;
    setDragging(true);
  };

  return (
    <section
      class={`fwin ${entrance}${shown ? ' in' : ''}`}
      style={{ left: position.x, top: position.y, width, height, maxHeight, zIndex: layer, '--fwin-colour': colour }}
      aria-label={title}
      onPointerDownCapture={() => setLayer(stacking.next())}
    >
      <header class={`fwin-bar${dragging ? ' dragging' : ''}`} onPointerDown={startDrag}>
        <i class="fwin-dot" />
        <span class="fwin-title">{title}</span>
        <button type="button" class="fwin-close" aria-label="Close" onClick={onClose}>
          ✕
        </button>
      </header>
      <div class={bodyClass ? `fwin-body ${bodyClass}` : 'fwin-body'}>{children}</div>
    </section>
  );
}
