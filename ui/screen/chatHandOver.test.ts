import { describe, expect, it, vi } from 'vitest';
import type { Conversation } from '../conversation/controller';
import { createChatHandOver, NOT_CONNECTED_NOTICE } from './chatHandOver';

function setup(connected: boolean) {
  const done: string[] = [];
  const conversation = {
    snapshot: () => ({ connection: { ok: connected, detail: '' } }) as ReturnType<Conversation['snapshot']>,
    setNotice: (text: string) => void done.push(`notice ${text}`),
    setChatInput: (text: string) => void done.push(`input ${text}`),
    sendMessage: vi.fn(async (text?: string) => void done.push(`send ${text}`)),
  };
  const view = {
    setOpenPanel: (panel: string | null) => void done.push(`panel ${panel}`),
    openChat: () => void done.push('chat'),
  };
  return { done, handOver: createChatHandOver({ conversation, view, focusChat: () => void done.push('focus') }) };
}

describe('prepared requests', () => {
  it.each([
    ['prepared, connected', 'prepare', true, ['panel null', 'chat', 'input Summarise: ', 'focus']],
    ['sent, connected', 'send', true, ['panel null', 'chat', 'send Summarise: ']],
    ['prepared, not connected', 'prepare', false, [`notice ${NOT_CONNECTED_NOTICE}`]],
    ['sent, not connected', 'send', false, [`notice ${NOT_CONNECTED_NOTICE}`]],
  ] as const)('%s', (_case, how, connected, expected) => {
    const { done, handOver } = setup(connected);
    handOver[how]('Summarise: ');
    expect(done).toEqual(expected);
  });
});
