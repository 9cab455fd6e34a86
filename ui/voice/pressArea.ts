// Where the microphone button is, told to the host: a press there starts the host's capture at
// once, however long the page takes to hear of the press, and the recording claims it.
import { invokeHost } from '../foundation/host';

export interface PressArea {
  left: number;
  top: number;
  width: number;
  height: number;
}

export type SendPressArea = (area: PressArea | null) => Promise<unknown>;

const sendToHost: SendPressArea = (area) => invokeHost('mic_press_area', { area });

export interface PressAreaReport {
  /** Measures the button again; the host hears only of a change. */
  measure(): void;
  /** The button is gone or cannot be pressed: no area. */
  stop(): void;
}

/** Tells the host where `button` is now and whenever the window or the button changes size. */
export function reportPressArea(button: Element, send: SendPressArea = sendToHost): PressAreaReport {
  let told = '';
  const tell = (area: PressArea | null) => {
    const text = JSON.stringify(area);
    if (text === told) return;
    told = text;
    // A host without the command (a plain browser) starts nothing early.
    send(area).catch(() => {});
  };
  const measure = () => {
    const { left, top, width, height } = button.getBoundingClientRect();
    tell({ left, top, width, height });
  };
  const resized = new ResizeObserver(measure);
  resized.observe(button);
  addEventListener('resize', measure);
  measure();
  return {
    measure,
    stop() {
      resized.disconnect();
      removeEventListener('resize', measure);
      tell(null);
    },
  };
}
