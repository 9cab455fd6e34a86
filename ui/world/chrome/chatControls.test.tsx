import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ChatMessage } from '../../conversation/types';
import { ChatLayer, type ChatLayerProps } from './ChatLayer';
import { ApprovalBanner } from './Overlays';
import { VoiceBar } from './VoiceBar';

afterEach(cleanup);

function chat(patch: Partial<ChatLayerProps> = {}) {
  const props: ChatLayerProps = {
    history: [],
    liveReply: '',
    assistantName: 'Nova',
    connected: true,
    chatInput: '',
    focusRequest: 0,
    onInput: vi.fn(),
    onSend: vi.fn(),
    onClose: vi.fn(),
    ...patch,
  };
  return { props, ...render(<ChatLayer {...props} />) };
}

describe('chat layer', () => {
  it('invites the user while nothing has been said', () => {
    chat();
    expect(screen.getByText(/^Say "Hey Nova", hold the microphone, or type below\./).textContent).toBe(
      'Say "Hey Nova", hold the microphone, or type below. Try: "How are we doing?" or "Create an automation that …".',
    );
  });

  it('shows the last 8 entries and the reply streaming in, as text', () => {
    const history: ChatMessage[] = Array.from({ length: 10 }, (_, i) => ({
      role: i % 2 ? 'assistant' : 'user',
      content: `<b>entry ${i}</b>`,
    }));
    const { container } = chat({ history, liveReply: 'Still typing' });
    const bubbles = [...container.querySelectorAll('.bubble')].map((b) => b.textContent);
    expect(bubbles).toEqual([...history.slice(2).map((m) => (m.role === 'assistant' ? `Nova${m.content}` : m.content)), 'NovaStill typing']);
    expect(container.querySelector('b')).toBeNull();
  });

  it.each([
    [true, '', 'You are talking to Nova…', false, true],
    [true, '  hi ', 'You are talking to Nova…', false, false],
    [false, 'hi', 'Connect to the Core first (settings)', true, true],
  ])('connected %s with input %j: placeholder %j, input disabled %s, send disabled %s', (connected, chatInput, placeholder, inputOff, sendOff) => {
    chat({ connected, chatInput });
    const input = screen.getByRole('textbox') as HTMLInputElement;
    expect(input.placeholder).toBe(placeholder);
    expect(input.disabled).toBe(inputOff);
    expect((screen.getByRole('button', { name: 'Send' }) as HTMLButtonElement).disabled).toBe(sendOff);
  });

  it('sends on Enter and closes only on a click on the backdrop itself', () => {
    const { props, container } = chat({ chatInput: 'hello' });
    fireEvent.submit(screen.getByRole('textbox').closest('form')!);
    expect(props.onSend).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole('dialog'));
    expect(props.onClose).not.toHaveBeenCalled();
    fireEvent.click(container.querySelector('.chat-backdrop')!);
    expect(props.onClose).toHaveBeenCalledTimes(1);
  });
});

describe('approval banner', () => {
  it.each([
    [['once', 'always', 'deny'], ['Approve', 'Always', 'Deny']],
    [['once', 'deny'], ['Approve', 'Deny']],
  ])('with choices %o offers %o', (choices, buttons) => {
    const onAnswer = vi.fn();
    render(<ApprovalBanner approval={{ runId: 'r', description: 'Send it?', choices }} onAnswer={onAnswer} />);
    expect(screen.getAllByRole('button').map((b) => b.textContent)).toEqual(buttons);
    fireEvent.click(screen.getByText('Deny'));
    expect(onAnswer).toHaveBeenCalledWith('deny');
  });
});

describe('hold-to-talk button', () => {
  it('starts on press and stops on release or when the pointer leaves', () => {
    const onHoldStart = vi.fn();
    const onHoldEnd = vi.fn();
    render(
      <VoiceBar assistantName="Nova" kestoState="idle" connected recording={false} onHoldStart={onHoldStart} onHoldEnd={onHoldEnd} />,
    );
    const button = screen.getByRole('button', { name: 'Hold to talk' });
    fireEvent.mouseDown(button);
    fireEvent.mouseLeave(button);
    fireEvent.mouseDown(button);
    fireEvent.mouseUp(button);
    expect([onHoldStart.mock.calls.length, onHoldEnd.mock.calls.length]).toEqual([2, 2]);
  });
});
