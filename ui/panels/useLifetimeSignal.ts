import { useEffect, useState } from 'preact/hooks';

/** An abort signal that fires when the calling view goes away. */
export function useLifetimeSignal(): AbortSignal {
  const [controller] = useState(() => new AbortController());
  useEffect(() => () => controller.abort(), [controller]);
  return controller.signal;
}
