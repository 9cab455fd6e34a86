interface SwitchProps {
  on: boolean;
  label: string;
  onToggle?: () => void;
}

/** A pill switch; without onToggle it is fixed and drawn faded. */
export function Switch({ on, label, onToggle }: SwitchProps) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-label={label}
      class={`settings-switch${on ? ' on' : ''}`}
      disabled={!onToggle}
      onClick={onToggle}
    >
      <span class="knob" />
    </button>
  );
}
