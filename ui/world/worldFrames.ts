// The world's drawn frames as a signal, so that the screen's other moving parts (the voice bar's
// wave) draw in the same frames and idle with the world, instead of keeping the page repainting on
// their own. The world calls `worldFrameDrawn` every frame, so nothing here allocates.

type FrameListener = (now: number) => void;

const listeners: FrameListener[] = [];
const lastFrame = new Float64Array([-Infinity]);
/** Without a world frame for this long, the world counts as not drawing (none, or it failed). */
const STILL_MS = 1000;

export function worldFrameDrawn(now: number): void {
  lastFrame[0] = now;
  for (let i = 0; i < listeners.length; i++) listeners[i](now);
}

/** Calls `listener` in every frame the world draws until the returned function is called. */
export function onWorldFrame(listener: FrameListener): () => void {
  listeners.push(listener);
  return () => {
    const at = listeners.indexOf(listener);
    if (at >= 0) listeners.splice(at, 1);
  };
}

export function worldIsDrawing(now: number): boolean {
  return now - lastFrame[0] < STILL_MS;
}
