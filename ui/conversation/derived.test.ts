import { describe, expect, it } from 'vitest';
import { awaitingCount, commandBarLine, subtitleText } from './derived';
import { readBridgeState } from '../services/records';
import type { ChatMessage } from './types';

const user = (content: string): ChatMessage => ({ role: 'user', content });
const assistant = (content: string): ChatMessage => ({ role: 'assistant', content });
const approval = (runId: string) => ({ runId, id: runId, description: 'd', choices: [], answering: false });

describe('awaiting count', () => {
  it.each([
    [[], null, 0],
    [[approval('r')], null, 1],
    [[approval('r'), approval('m')], null, 2],
    [[], { approvals: [{}, {}] }, 2],
    [[approval('r'), approval('m')], { approvals: [{}, {}] }, 4],
  ])('approvals %o with state %o → %i', (approvals, bridgeState, count) => {
    expect(awaitingCount({ approvals, bridgeState: bridgeState && readBridgeState(bridgeState) })).toBe(count);
  });
});

describe('command bar line', () => {
  const long = 'x'.repeat(80);
  it.each([
    ['the tool in use before any reply', { activity: 'gmail_search…', liveReply: 'Hi', history: [assistant('Old')] }, 'Kesto is using gmail_search…'],
    ['the first 70 characters of the live reply', { activity: '', liveReply: long, history: [assistant('Old')] }, 'x'.repeat(70)],
    ['the last assistant entry', { activity: '', liveReply: '', history: [assistant('Old'), assistant('Newer'), user('q')] }, 'Newer'],
    ['the invitation when nothing was said', { activity: '', liveReply: '', history: [user('q')] }, 'Ask Kesto anything, or click a specialist orb…'],
  ])('shows %s', (_case, state, line) => {
    expect(commandBarLine(state, 'Kesto')).toBe(line);
  });
});

describe('subtitle', () => {
  const longSentence = 'word '.repeat(50) + 'end.';
  it.each([
    ['the last two sentences', 'One. Two! Three? Four', 'Three? Four'],
    ['runs of white space as one break', 'One.\n\n  Two.', 'One. Two.'],
    ['no break without white space after the mark', 'Version 3.5 is out', 'Version 3.5 is out'],
    ['the last 170 characters of one long sentence', longSentence, longSentence.slice(-170)],
  ])('takes %s', (_case, liveReply, text) => {
    expect(subtitleText({ liveReply, history: [] })).toBe(text);
  });

  it('falls back to the last assistant entry', () => {
    expect(subtitleText({ liveReply: '', history: [assistant('A. B. C.'), user('q')] })).toBe('B. C.');
  });
});
