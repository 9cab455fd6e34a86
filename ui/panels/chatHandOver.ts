// How a panel hands a request to the conversation. The screen implements both: each closes the
// open panel and opens the chat layer first.
export interface ChatHandOver {
  /** Puts the text in the chat input and focuses it a moment later, sending nothing. */
  prepare(text: string): void;
  /** Sends the text at once; the reply streams into the open chat layer. */
  send(text: string): void;
}
