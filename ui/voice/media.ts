// The parts of an audio element that speech playback relies on, so tests can stand in for it.
export type PlayableMedia = Pick<
  HTMLMediaElement,
  'ended' | 'paused' | 'currentTime' | 'play' | 'pause' | 'addEventListener' | 'removeEventListener'
>;

declare global {
  interface Window {
    webkitAudioContext?: typeof AudioContext;
  }
}

/** WebKit builds without the unprefixed constructor still ship the prefixed one. */
export function audioContextClass(): typeof AudioContext {
  const Context = window.AudioContext ?? window.webkitAudioContext;
  if (!Context) throw new Error('Web Audio is not available');
  return Context;
}

/** An audio element on the default output for one clip; its object URL goes when it stops. */
export function createAudioPlayer(bytes: ArrayBuffer): HTMLAudioElement {
  // No media type: the element sniffs whatever format the speech service sent.
  const url = URL.createObjectURL(new Blob([bytes]));
  const audio = new Audio(url);
  const release = () => URL.revokeObjectURL(url);
  for (const event of ['ended', 'error', 'pause']) audio.addEventListener(event, release, { once: true });
  // A refused start (autoplay policy) fires none of those events.
  const play = audio.play.bind(audio);
  audio.play = () =>
    play().catch((refusal: unknown) => {
      release();
      throw refusal;
    });
  return audio;
}
