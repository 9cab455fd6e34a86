/** The text shown for a failure: an error's message, and anything else thrown (a host's text) as it is. */
export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
