import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ChatMessage } from '../../conversation/types';
import { ChatLayer, type ChatLayerProps } from './ChatLayer';
import { ApprovalBanner } from './Overlays';
import { VoiceBar } from './VoiceBar';

afterEach(cleanup);

const waitingApproval = (id: string, description: string, choices = ['once', 'deny']) => ({
  id,
  runId: `run-${id}`,
  description,
  choices,
  answering: false,
});

function chat(patch: Partial<ChatLayerProps> = {}) {
  const props: ChatLayerProps = {
    history: [],
    liveReply: '',
    assistantName: 'Nova',
    connected: true,
    chatInput: '',
    approvals: [],
    onAnswer: vi.fn(),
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

  it('sends on Enter', () => {
    const { props } = chat({ chatInput: 'hello' });
    fireEvent.submit(screen.getByRole('textbox').closest('form')!);
    expect(props.onSend).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['starts and ends on the backdrop', '.chat-backdrop', '.chat-backdrop', 1],
    ['is a text selection dragged out of the input', '.chat-input', '.chat-backdrop', 0],
    ['starts on the backdrop and ends in the box', '.chat-backdrop', '.chat-box', 0],
    ['stays inside the box', '.chat-box', '.chat-box', 0],
  ])('closes on a press that %s: %i time(s)', (_case, pressed, released, closes) => {
    const { props, container } = chat();
    fireEvent.mouseDown(container.querySelector(pressed)!);
    fireEvent.mouseUp(container.querySelector(released)!);
    expect(props.onClose).toHaveBeenCalledTimes(closes);
  });

  it('shows the oldest waiting approval as a card after the messages, with how many more wait, waiting while it is answered', () => {
    const approvals = [waitingApproval('a1', 'Send the report?', ['once', 'always', 'deny']), waitingApproval('a2', 'Delete the draft?')];
    const { props, container, rerender } = chat({ history: [{ role: 'user', content: 'Send it' }], approvals });
    const list = container.querySelector('.chat-list')!;
    expect(list.lastElementChild?.textContent).toBe('Send the report?ApproveAlwaysNo+1 more waiting');
    fireEvent.click(screen.getByRole('button', { name: 'Always' }));
    expect(props.onAnswer).toHaveBeenCalledWith('a1', 'always');
    rerender(<ChatLayer {...props} approvals={[{ ...approvals[0], answering: true }]} />);
    const card = screen.getByRole('group', { name: 'Approval' });
    expect(card.textContent).toBe('Send the report?ApproveAlwaysNo');
    expect([...card.querySelectorAll('button')].map((b) => b.disabled)).toEqual([true, true, true]);
  });
});

describe('approval banner', () => {
  it.each([
    [['once', 'always', 'deny'], ['Approve', 'Always', 'Deny']],
    [['once', 'deny'], ['Approve', 'Deny']],
  ])('with choices %o offers %o', (choices, buttons) => {
    const onAnswer = vi.fn();
    render(<ApprovalBanner approval={waitingApproval('a3', 'Send it?', choices)} more={0} onAnswer={onAnswer} />);
    expect(screen.getAllByRole('button').map((b) => b.textContent)).toEqual(buttons);
    fireEvent.click(screen.getByText('Deny'));
    expect(onAnswer).toHaveBeenCalledWith('a3', 'deny');
    expect(screen.getByRole('alert').textContent).not.toContain('more waiting');
  });

  it('disables its buttons while an answer is on its way', () => {
    const onAnswer = vi.fn();
    render(<ApprovalBanner approval={{ ...waitingApproval('a4', 'Send it?'), answering: true }} more={2} onAnswer={onAnswer} />);
    expect(screen.getByRole('alert').textContent).toContain('+2 more waiting');
    for (const button of screen.getAllByRole('button')) fireEvent.click(button);
    expect(screen.getAllByRole('button').every((b) => (b as HTMLButtonElement).disabled)).toBe(true);
    expect(onAnswer).not.toHaveBeenCalled();
  });
});

describe('hold-to-talk button', () => {
  it('starts on press and stops on release or when the pointer leaves', () => {
    const onHoldStart = vi.fn();
    const onHoldEnd = vi.fn();
    render(
      <VoiceBar
        assistantName="Nova"
        kestoState="idle"
        connected
        recording={false}
        keyHint="Ctrl+J"
        onHoldStart={onHoldStart}
        onHoldEnd={onHoldEnd}
      />,
    );
    const button = screen.getByRole('button', { name: 'Hold to talk' });
    fireEvent.mouseDown(button);
    fireEvent.mouseLeave(button);
    fireEvent.mouseDown(button);
    fireEvent.mouseUp(button);
    expect([onHoldStart.mock.calls.length, onHoldEnd.mock.calls.length]).toEqual([2, 2]);
  });
});
