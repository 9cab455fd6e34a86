export interface CommandBarProps {
  connected: boolean;
  line: string;
  onOpen(): void;
}

export function CommandBar({ connected, line, onOpen }: CommandBarProps) {
  return (
    <div class="command-bar" role="button" onClick={onOpen}>
      <span class={`status-dot${connected ? ' live' : ''}`} />
      <span class="command-line">{line}</span>
      <kbd class="key-hint">⌘K</kbd>
    </div>
  );
}
