import type { KestoState } from '../../conversation/types';
import { Icon } from './icons';
import { OrbWave } from './OrbWave';

export interface VoiceBarProps {
  assistantName: string;
  kestoState: KestoState;
  connected: boolean;
  recording: boolean;
  /** The talk-mode key as this platform writes it. */
  keyHint: string;
  onHoldStart(): void;
  onHoldEnd(): void;
}

export function VoiceBar({ assistantName, kestoState, connected, recording, keyHint, onHoldStart, onHoldEnd }: VoiceBarProps) {
  return (
    <div class="voice-bar" data-kesto-drag-region>
      <span class="voice-name">{assistantName.toUpperCase()}</span>
      <OrbWave state={kestoState} />
      <button
        class={`mic-btn${recording ? ' recording' : ''}`}
        title="Hold to talk"
        aria-label="Hold to talk"
        disabled={!connected}
        onMouseDown={onHoldStart}
        onMouseUp={onHoldEnd}
        onMouseLeave={onHoldEnd}
      >
        <Icon name="microphone" />
      </button>
      <kbd class="key-hint">{keyHint}</kbd>
    </div>
  );
}
