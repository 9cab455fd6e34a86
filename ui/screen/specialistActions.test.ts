import { describe, expect, it, vi } from 'vitest';
import { readAutomation } from '../services/records';
import type { Conversation } from '../conversation/controller';
import { NOT_CONNECTED_NOTICE } from './chatHandOver';
import { createSpecialistActions } from './specialistActions';

function setup(automationAction = vi.fn(async () => undefined), connected = true) {
  const conversation = {
    snapshot: () => ({ connection: { ok: connected, detail: '' } }) as ReturnType<Conversation['snapshot']>,
    sendMessage: vi.fn(async () => undefined),
    answerApproval: vi.fn(async () => undefined),
    refreshState: vi.fn(async () => undefined),
    setNotice: vi.fn(),
  };
  const view = { closeAll: vi.fn(), openChat: vi.fn(), setAddSourceOpen: vi.fn(), setSpecialistDraft: vi.fn() };
  return { conversation, view, automationAction, actions: createSpecialistActions({ conversation, view, automationAction }) };
}

const weekly = readAutomation({ id: 'weekly-report', name: 'Weekly report', enabled: true });

describe('specialist actions', () => {
  it('a quick action opens the chat layer and sends; an empty one opens the add-source form instead', () => {
    const { actions, conversation, view } = setup();
    actions.quickAction('How are we doing?');
    expect(view.openChat).toHaveBeenCalledOnce();
    expect(conversation.sendMessage).toHaveBeenCalledWith('How are we doing?');
    actions.quickAction('');
    expect(view.setAddSourceOpen).toHaveBeenCalledWith(true);
    expect(conversation.sendMessage).toHaveBeenCalledOnce();
    expect(view.openChat).toHaveBeenCalledOnce();
  });

  it('a quick action without a connected Core opens nothing, sends nothing and says why', () => {
    const { actions, conversation, view } = setup(undefined, false);
    actions.quickAction('How are we doing?');
    expect(view.openChat).not.toHaveBeenCalled();
    expect(conversation.sendMessage).not.toHaveBeenCalled();
    expect(conversation.setNotice).toHaveBeenCalledWith(NOT_CONNECTED_NOTICE);
  });

  it('the specialist chat sends without opening the chat layer', () => {
    const { actions, conversation, view } = setup();
    actions.send('[To the Finance specialist] hi');
    expect(conversation.sendMessage).toHaveBeenCalledWith('[To the Finance specialist] hi');
    expect(view.openChat).not.toHaveBeenCalled();
  });

  it('reports a started run, or the failure, in the notice', async () => {
    const ok = setup();
    await ok.actions.runAutomation(weekly);
    expect(ok.automationAction).toHaveBeenCalledWith('weekly-report', 'run');
    expect(ok.conversation.setNotice).toHaveBeenCalledWith('▶ Weekly report started');

    const failing = setup(vi.fn(async () => Promise.reject(new Error('run failed (500)'))));
    await failing.actions.runAutomation(weekly);
    expect(failing.conversation.setNotice).toHaveBeenCalledWith('run failed (500)');
  });

  it('pauses an enabled automation and resumes a paused one, says so in the notice, then gathers a fresh state', async () => {
    const { actions, automationAction, conversation } = setup();
    await actions.switchAutomation(weekly);
    await actions.switchAutomation({ ...weekly, enabled: false });
    expect(automationAction.mock.calls).toEqual([
      ['weekly-report', 'pause'],
      ['weekly-report', 'resume'],
    ]);
    expect(conversation.refreshState.mock.calls).toEqual([[true], [true]]);
    expect(conversation.setNotice.mock.calls).toEqual([['⏸ Weekly report paused'], ['▶ Weekly report resumed']]);
  });

  it('a refused switch reports in the notice and changes nothing else', async () => {
    const { actions, conversation } = setup(vi.fn(async () => Promise.reject(new Error('pause failed (404)'))));
    await actions.switchAutomation(weekly);
    expect(conversation.setNotice).toHaveBeenCalledWith('pause failed (404)');
    expect(conversation.refreshState).not.toHaveBeenCalled();
  });
});
