import { Switch } from './Switch';

interface CapabilityRowProps {
  symbol: string;
  name: string;
  description: string;
  on: boolean;
  onToggle?: () => void;
}

export function CapabilityRow({ symbol, name, description, on, onToggle }: CapabilityRowProps) {
  return (
    <div class="settings-row">
      <span class="settings-symbol">{symbol}</span>
      <div class="settings-row-text">
        <b>{name}</b>
        <span>{description}</span>
      </div>
      <span class={`settings-state${on ? ' on' : ''}`}>{on ? 'ON' : 'OFF'}</span>
      <Switch on={on} label={name} onToggle={onToggle} />
    </div>
  );
}
