// What the specialist windows do, carried out on the conversation, the view state and the Bridge.
import { runAutomationNow, switchAutomation, type AutomationCall } from '../conversation/automations';
import type { Conversation } from '../conversation/controller';
import type { SpecialistWindowsActions } from '../world/windows/SpecialistWindows';
import { whenConnected } from './chatHandOver';
import type { MainView } from './viewState';

export interface SpecialistActionDeps {
  conversation: Pick<Conversation, 'snapshot' | 'sendMessage' | 'answerApproval' | 'refreshState' | 'setNotice'>;
  view: Pick<MainView, 'closeAll' | 'openChat' | 'setAddSourceOpen' | 'setSpecialistDraft'>;
  /** POST "/cron/{id}/{action}" at the Bridge. */
  automationAction: AutomationCall;
}

/** Automation rows report in the main screen's notice. */
export function createSpecialistActions({ conversation, view, automationAction }: SpecialistActionDeps): SpecialistWindowsActions {
  return {
    closeAll: view.closeAll,
    quickAction(prompt) {
      if (!prompt) return view.setAddSourceOpen(true);
      whenConnected(conversation, () => {
        view.openChat();
        void conversation.sendMessage(prompt);
      });
    },
    send: (text) => void conversation.sendMessage(text),
    answerApproval: (id, choice) => void conversation.answerApproval(id, choice),
    async runAutomation(automation) {
      conversation.setNotice(await runAutomationNow(automation, automationAction));
    },
    async switchAutomation(automation) {
      conversation.setNotice(await switchAutomation(automation, automationAction, conversation.refreshState));
    },
    setDraft: view.setSpecialistDraft,
    openAddSource: () => view.setAddSourceOpen(true),
  };
}
