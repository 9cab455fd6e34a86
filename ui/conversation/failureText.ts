const RULES: ReadonlyArray<{ matches: (message: string) => boolean; text: string }> = [
  { matches: (m) => m.includes('429'), text: 'Rate limit reached on the AI account — try again in a minute.' },
  {
    matches: (m) => /failed to fetch|networkerror|econn/i.test(m),
    text: 'No connection to the Core — check that it is running (Settings → Account).',
  },
  {
    matches: (m) => m.includes('401') || m.includes('403'),
    text: 'The Core rejected the API key — check it in Settings → Account.',
  },
];

/** The chat entry shown for a failed run; the first matching rule wins. */
export function failureText(message: string): string {
  return RULES.find((rule) => rule.matches(message))?.text ?? message;
}
