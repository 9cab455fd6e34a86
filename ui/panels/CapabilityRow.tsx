import type { ComponentChildren } from 'preact';
import { Switch } from './Switch';

interface CapabilityRowProps {
  symbol: string;
  name: string;
  description: string;
  on: boolean;
  onToggle?: () => void;
  /** A control of the row's own before its state, such as the keys it uses. */
  control?: ComponentChildren;
  /** What went wrong with it, under the description. */
  problem?: string;
}

export function CapabilityRow({ symbol, name, description, on, onToggle, control, problem }: CapabilityRowProps) {
  return (
    <div class="settings-row">
      <span class="settings-symbol">{symbol}</span>
      <div class="settings-row-text">
        <b>{name}</b>
        <span>{description}</span>
        {problem && (
          <span class="settings-row-problem" role="alert">
            {problem}
          </span>
        )}
      </div>
      {control}
      <span class={`settings-state${on ? ' on' : ''}`}>{on ? 'ON' : 'OFF'}</span>
      <Switch on={on} label={name} onToggle={onToggle} />
    </div>
  );
}
