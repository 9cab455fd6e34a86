import { useMemo } from 'preact/hooks';
import type { Conversation } from '../../conversation/controller';
import { confirmDialog, promptDialog } from '../../foundation/dialogs';
import { formatTime } from '../../foundation/time';
import { runAutomationAction } from '../../services/bridge';
import { fetchGoals, fetchRuns, goalAction, startGoal } from '../../services/bridgePanels';
import type { ChatHandOver } from '../chatHandOver';
import type { StatusLine } from '../statusLine';
import type { WorkService } from './actions';
import type { WorkLoads } from './lists';
import { WorkPage } from './WorkPage';

interface WorkPanelProps {
  conversation: Conversation;
  statusLine: StatusLine;
  /** The main screen's lifetime: an action once started finishes even when the tab closes. */
  lifetime: AbortSignal;
  onClose(): void;
  chat: ChatHandOver;
}

/** The work tab over the main screen's conversation, the Bridge and the dialogs. */
export function WorkPanel({ conversation, statusLine, lifetime, onClose, chat }: WorkPanelProps) {
  // Read once while the tab is open, not on every streamed word the main screen re-renders for.
  const timeZone = useMemo(() => Intl.DateTimeFormat().resolvedOptions().timeZone, []);
  const service = useMemo<WorkService & WorkLoads>(() => {
    const settings = () => conversation.snapshot().settings;
    return {
      fetchRuns: (signal) => fetchRuns(settings(), signal),
      fetchGoals: (signal) => fetchGoals(settings(), signal),
      goalAction: (action) => goalAction(settings(), action, lifetime),
      startGoal: (text) => startGoal(settings(), text, lifetime),
      automationAction: (id, action) => runAutomationAction(settings(), id, action, lifetime),
    };
  }, [conversation, lifetime]);
  return (
    <WorkPage
      conversation={conversation}
      service={service}
      confirm={confirmDialog}
      prompt={promptDialog}
      statusLine={statusLine}
      formatTime={formatTime}
      timeZone={timeZone}
      onClose={onClose}
      onNewAutomation={() => chat.prepare('Create an automation that ')}
    />
  );
}
