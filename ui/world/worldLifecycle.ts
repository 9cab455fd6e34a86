// Keeps a world running inside its container: the first attempt as soon as the container has a
// size, retries every 1.5 s when the GPU refuses (with a hint after the fourth failure), a
// rebuild when a lost GPU context stays lost, a rebuild on request (on the context it has), and a
// full release on unmount.
import { markStart } from '../foundation/startMarks';
import type { Specialist } from './catalog';
import type { Gpu } from './gpu';
import { buildWorld, type BuiltWorld, type WorldInputs } from './scene';

export const RETRY_MS = 1500;
export const CONTEXT_LOSS_CHECK_MS = 4000;
export const HINT_AFTER_FAILURES = 4;
export const HINT_TEXT = 'World paused — battery saver is blocking graphics. Plug in and it returns by itself.';

export type BuildWorld = typeof buildWorld;

export interface MountedWorld {
  /** Tears the running world down and builds it again from the current specialists. */
  rebuild(): void;
  /** What the world shows changed: back to full pace if it idles. */
  wake(): void;
  unmount(): void;
}

export function mountWorld(
  container: HTMLElement,
  specialists: () => readonly Specialist[],
  inputs: { readonly current: WorldInputs },
  build: BuildWorld = buildWorld,
): MountedWorld {
  const labelLayer = document.createElement('div');
  labelLayer.className = 'wlabels';
  container.append(labelLayer);

  let world: BuiltWorld | undefined;
  let hint: HTMLElement | undefined;
  let failures = 0;
  let disposed = false;
  let retryTimer: ReturnType<typeof setTimeout> | undefined;
  let sizeWatch: ResizeObserver | undefined;
  const hasSize = () => container.clientWidth > 0 && container.clientHeight > 0;
  const lossChecks = new Set<ReturnType<typeof setTimeout>>();

  const start = (handedOver?: Gpu) => {
    retryTimer = undefined;
    if (!hasSize()) {
      handedOver?.dispose();
      waitForSize();
      return;
    }
    try {
      world = build(container, labelLayer, specialists(), inputs, events, handedOver);
    } catch (error) {
      handedOver?.dispose();
      retryLater(error);
      return;
    }
    failures = 0;
    hint?.remove();
    hint = undefined;
  };

  const retryLater = (error: unknown) => {
    console.warn('World failed to start, retrying in 1.5s', error);
    failures += 1;
    if (failures === HINT_AFTER_FAILURES && !hint) showHint();
    retryTimer = setTimeout(start, RETRY_MS);
  };

  // A window that is not laid out yet gets its size in a moment; the world starts on that size.
  const waitForSize = () => {
    sizeWatch = new ResizeObserver(() => {
      if (!hasSize()) return;
      stopWaitingForSize();
      start();
    });
    sizeWatch.observe(container);
  };
  const stopWaitingForSize = () => {
    sizeWatch?.disconnect();
    sizeWatch = undefined;
  };

  const showHint = () => {
    hint = document.createElement('div');
    hint.className = 'wglhint';
    hint.textContent = HINT_TEXT;
    container.append(hint);
  };

  const stop = () => {
    stopWaitingForSize();
    if (retryTimer !== undefined) clearTimeout(retryTimer);
    retryTimer = undefined;
    world?.dispose();
    world = undefined;
  };

  function onContextLost() {
    const lostWorld = world;
    const check = setTimeout(() => {
      lossChecks.delete(check);
      if (disposed || world !== lostWorld || !lostWorld?.isContextLost()) return;
      stop();
      start();
    }, CONTEXT_LOSS_CHECK_MS);
    lossChecks.add(check);
  }

  const events = {
    contextLost: onContextLost,
    // The world has let everything go already.
    failed(error: unknown) {
      if (disposed) return;
      world = undefined;
      retryLater(error);
    },
  };

  markStart('world-mount');
  start();

  return {
    rebuild() {
      if (disposed) return;
      // A new context would cost what the start did (creating it, compiling every program); the
      // running one carries over unless it is lost.
      const handedOver = world && !world.isContextLost() ? world.handOver() : undefined;
      if (handedOver) world = undefined;
      stop();
      start(handedOver);
    },
    wake: () => world?.wake(),
    unmount() {
      disposed = true;
      for (const check of lossChecks) clearTimeout(check);
      lossChecks.clear();
      stop();
      hint?.remove();
      labelLayer.remove();
    },
  };
}
