// What the specialist windows do, carried out on the conversation, the view state and the Bridge.
import type { Conversation } from '../conversation/controller';
import { errorText } from '../foundation/errorText';
import type { Automation, AutomationAction } from '../services/records';
import type { SpecialistWindowsActions } from '../world/windows/SpecialistWindows';
import type { MainView } from './viewState';

export interface SpecialistActionDeps {
  conversation: Pick<Conversation, 'sendMessage' | 'answerApproval' | 'refreshState' | 'setNotice'>;
  view: Pick<MainView, 'closeAll' | 'openChat' | 'setAddSourceOpen' | 'setSpecialistDraft'>;
  /** POST "/cron/{id}/{action}" at the Bridge. */
  automationAction(id: string, action: AutomationAction): Promise<void>;
}

export function createSpecialistActions({ conversation, view, automationAction }: SpecialistActionDeps): SpecialistWindowsActions {
  const act = (automation: Automation, action: AutomationAction) => automationAction(automation.id, action);
  return {
    closeAll: view.closeAll,
    quickAction(prompt) {
      if (!prompt) return view.setAddSourceOpen(true);
      view.openChat();
      void conversation.sendMessage(prompt);
    },
    send: (text) => void conversation.sendMessage(text),
    answerApproval: (choice) => void conversation.answerApproval(choice),
    async runAutomation(automation) {
      try {
        await act(automation, 'run');
        conversation.setNotice(`▶ ${automation.name} started`);
      } catch (error) {
        conversation.setNotice(errorText(error));
      }
    },
    async switchAutomation(automation) {
      try {
        await act(automation, automation.enabled ? 'pause' : 'resume');
      } catch (error) {
        conversation.setNotice(errorText(error));
        return;
      }
      await conversation.refreshState(true);
    },
    setDraft: view.setSpecialistDraft,
    openAddSource: () => view.setAddSourceOpen(true),
  };
}
