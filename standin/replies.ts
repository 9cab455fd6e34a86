import { scenarioScript, type RunScript, type ScenarioName } from './runScript.ts';
import { roleReply, type RoleControl } from './missionRoles.ts';

export type RunPlan = { script: RunScript } | { startFailure: { status: number; detail: string } };

const START_FAILURES: Record<string, string> = {
  '401': 'invalid API key',
  '429': 'model account quota exhausted',
  '500': 'internal error in the Core',
};

/** Keyword → scenario, first match wins; documented in README.md for demos. */
const KEYWORD_SCENARIOS: Array<[RegExp, ScenarioName]> = [
  [/approv/, 'approval'],
  [/\btools?\b|research/, 'tools'],
  [/\bfail/, 'failed'],
  [/\bcancel/, 'cancelled'],
  [/\bdrop/, 'dropped'],
  [/\blong\b/, 'long'],
];

const TOPIC_REPLIES: Array<[RegExp, string]> = [
  [
    /how are we doing|revenue|financ|money|stars/,
    'Today Tandeo is at €412.80 from 5,160 stars plus €96 in payment requests, 12.5% up on last week. ' +
      'This month stands at €8,940, on track for the monthly goal.',
  ],
  [
    /mail|inbox/,
    'You have 7 unread messages across two accounts. The accountant asks about the March invoice; ' +
      'that one needs you today. The rest can wait.',
  ],
  [
    /calendar|agenda|meeting|today and tomorrow/,
    'Today: stand-up at 09:30 and a call with the payments provider at 14:00. ' +
      'Tomorrow morning is free until the agency review at 11:00.',
  ],
  [
    /briefing/,
    'Good morning. Revenue is up, two approvals wait on Telegram, and the one thing for today is the invoice reply.',
  ],
  [
    /plan my day|matters most|important/,
    'First the invoice reply to the accountant, then the payouts check before noon, ' +
      'and keep 14:00 for the payments call.',
  ],
];

function topicReply(lower: string): string {
  for (const [pattern, reply] of TOPIC_REPLIES) if (pattern.test(lower)) return reply;
  return 'Sure. I had a look, and everything is in order for now. Tell me if you want me to dig deeper into anything.';
}

/** Chooses what a run does from its input: a mission role (with what was scripted for its next
 * run), a keyword scenario, or a plain reply. */
export function planForInput(input: string, takeRoleControl: (role: string) => RoleControl | undefined = () => undefined): RunPlan {
  const role = roleReply(input, takeRoleControl);
  if (role) return { script: role };
  const lower = input.toLowerCase();
  const failure = /\berror (401|429|500)\b/.exec(lower);
  if (failure) return { startFailure: { status: Number(failure[1]), detail: START_FAILURES[failure[1]] } };
  const reply = topicReply(lower);
  for (const [pattern, name] of KEYWORD_SCENARIOS) {
    if (pattern.test(lower)) return { script: scenarioScript(name, reply) };
  }
  return { script: scenarioScript('reply', reply) };
}
