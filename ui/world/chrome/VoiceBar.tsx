import { useEffect, useRef } from 'preact/hooks';
import type { KestoState } from '../../conversation/types';
import { reportPressArea, type PressAreaReport } from '../../voice/pressArea';
import { Icon } from './icons';
import { OrbWave } from './OrbWave';

export interface VoiceBarProps {
  assistantName: string;
  kestoState: KestoState;
  connected: boolean;
  recording: boolean;
  /** The talk-mode key as this platform writes it. */
  keyHint: string;
  /** `pressedAt`: when the button went down, in milliseconds since 1970. */
  onHoldStart(pressedAt: number): void;
  onHoldEnd(): void;
}

export function VoiceBar({ assistantName, kestoState, connected, recording, keyHint, onHoldStart, onHoldEnd }: VoiceBarProps) {
  const mic = useRef<HTMLButtonElement>(null);
  const pressArea = useRef<PressAreaReport>();
  // The host starts recording at a press on the button itself, so nothing said is lost while the page is busy.
  useEffect(() => {
    if (!connected || !mic.current) return;
    const report = reportPressArea(mic.current);
    pressArea.current = report;
    return () => {
      pressArea.current = undefined;
      report.stop();
    };
  }, [connected]);
  // What is around the button may have moved it.
  useEffect(() => pressArea.current?.measure());
  return (
    <div class="voice-bar" data-kesto-drag-region>
      <span class="voice-name">{assistantName.toUpperCase()}</span>
      <OrbWave state={kestoState} />
      <button
        ref={mic}
        class={`mic-btn${recording ? ' recording' : ''}`}
        title="Hold to talk"
        aria-label="Hold to talk"
        disabled={!connected}
        onMouseDown={(event) => onHoldStart(performance.timeOrigin + event.timeStamp)}
        onMouseUp={onHoldEnd}
        onMouseLeave={onHoldEnd}
      >
        <Icon name="microphone" />
      </button>
      <kbd class="key-hint">{keyHint}</kbd>
    </div>
  );
}
