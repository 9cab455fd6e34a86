export interface CommandBarProps {
  connected: boolean;
  line: string;
  /** The open-chat key as this platform writes it. */
  keyHint: string;
  onOpen(): void;
}

export function CommandBar({ connected, line, keyHint, onOpen }: CommandBarProps) {
  return (
    <button type="button" class="command-bar" onClick={onOpen}>
      <span class={`status-dot${connected ? ' live' : ''}`} />
      <span class="command-line">{line}</span>
      <kbd class="key-hint">{keyHint}</kbd>
    </button>
  );
}
