// The panels' and windows' prepared requests, carried out on the conversation and the view state.
// Without a connected Core nothing opens and nothing is sent: the notice line says why instead.
import type { Conversation } from '../conversation/controller';
import type { ChatHandOver } from '../panels/chatHandOver';
import type { MainView } from './viewState';

export const NOT_CONNECTED_NOTICE = 'Not connected to the Core, so nothing was sent — connect in Settings';

type Connection = Pick<Conversation, 'snapshot' | 'setNotice'>;

/** Runs `request` when the Core is connected; otherwise says so on the notice line. */
export function whenConnected(conversation: Connection, request: () => void): void {
  if (conversation.snapshot().connection.ok) request();
  else conversation.setNotice(NOT_CONNECTED_NOTICE);
}

export interface ChatHandOverDeps {
  conversation: Connection & Pick<Conversation, 'setChatInput' | 'sendMessage'>;
  view: Pick<MainView, 'setOpenPanel' | 'openChat'>;
  /** Moves the focus into the chat input once the layer is drawn. */
  focusChat(): void;
}

export function createChatHandOver({ conversation, view, focusChat }: ChatHandOverDeps): ChatHandOver {
  const openChat = () => {
    view.setOpenPanel(null);
    view.openChat();
  };
  return {
    prepare: (text) =>
      whenConnected(conversation, () => {
        openChat();
        conversation.setChatInput(text);
        focusChat();
      }),
    send: (text) =>
      whenConnected(conversation, () => {
        openChat();
        void conversation.sendMessage(text);
      }),
  };
}
