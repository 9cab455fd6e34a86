import { useState } from 'preact/hooks';
import type { TalkKeySetting } from '../foundation/settings';
import type { TalkKeyState } from '../voice/globalTalkKey';
import { combinationOfKey } from '../voice/keyCombination';
import { CapabilityRow } from './CapabilityRow';

interface TalkKeyRowProps {
  setting: TalkKeySetting;
  state: TalkKeyState;
  onChange(setting: TalkKeySetting): void;
}

/** The global hold-to-talk key: its switch, and its keys, chosen by pressing them. */
export function TalkKeyRow({ setting, state, onChange }: TalkKeyRowProps) {
  const [choosing, setChoosing] = useState(false);

  // The keys pressed while choosing are the row's alone, not the main screen's shortcuts.
  const onKeyDown = (event: KeyboardEvent) => {
    if (!choosing) return;
    event.preventDefault();
    event.stopPropagation();
    const plain = !event.ctrlKey && !event.altKey && !event.shiftKey && !event.metaKey;
    if (event.code === 'Escape' && plain) return setChoosing(false);
    const combination = combinationOfKey(event);
    if (!combination) return;
    setChoosing(false);
    onChange({ ...setting, combination });
  };

  const bound = state.kind === 'on' && state.bound !== setting.combination ? state.bound : '';
  return (
    <CapabilityRow
      symbol="⌥"
      name="Talk from anywhere"
      description={`Hold the keys in any app to talk, release to send — without switching to this window.${
        bound ? ` The desktop holds them as ${bound}.` : ''
      }`}
      on={setting.on}
      onToggle={() => onChange({ ...setting, on: !setting.on })}
      problem={setting.on && state.kind === 'failed' ? state.error : undefined}
      control={
        <button
          type="button"
          class={`settings-keys${choosing ? ' choosing' : ''}`}
          aria-label="Keys to hold"
          onClick={() => setChoosing(!choosing)}
          onKeyDown={onKeyDown}
          onBlur={() => setChoosing(false)}
        >
          {choosing ? 'Press the keys…' : setting.combination}
        </button>
      }
    />
  );
}
