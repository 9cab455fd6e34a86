import type { RunEnd, RunScript } from './runScript.ts';

/** Role templates served at GET /operator/roles; the first line names the role so the stand-in can answer it. */
export const ROLE_TEMPLATES: Record<string, string> = {
  'orchestrator-plan': [
    'Operator role: orchestrator-plan',
    'You are the orchestrator of {{assistant}}, working for {{user}} on {{date}}.',
    'Plan the mission below for the business {{business}}.',
    'Brief:',
    '{{brief}}',
    'End of brief.',
    '{{context}}',
    'Answer with one JSON object with the fields title, summary, deliverable, researcher, strategist, builder and reviewer.',
    'Set researcher or strategist to null when that role is not needed.',
  ].join('\n'),
  researcher: [
    'Operator role: researcher',
    'You are the researcher on {{assistant}}\'s team for {{business}}. Mission brief: {{brief}}',
    'Your task: {{task}}',
    'Gather the facts and figures that matter, with sources.',
  ].join('\n'),
  strategist: [
    'Operator role: strategist',
    'You are the strategist on {{assistant}}\'s team for {{business}}. Mission brief: {{brief}}',
    'Your task: {{task}}',
    'Give the approach, the priorities and the risks.',
  ].join('\n'),
  builder: [
    'Operator role: builder',
    'You are the builder on {{assistant}}\'s team for {{business}}. Mission brief: {{brief}}',
    'Your task: {{task}}',
    'Produce the deliverable ({{deliverable}}) in full.',
    'Research:',
    '{{research}}',
    'Strategy:',
    '{{strategy}}',
    'Previous version (empty on the first build; when there is one, start from it):',
    '{{previous}}',
    'End of previous version.',
  ].join('\n'),
  reviewer: [
    'Operator role: reviewer',
    'You are the reviewer on {{assistant}}\'s team for {{business}}. Mission brief: {{brief}}',
    'Your task: {{task}}',
    'Research:',
    '{{research}}',
    'Strategy:',
    '{{strategy}}',
    'Build:',
    '{{build}}',
    'End of build.',
    'List your review notes, then write the heading "## Final deliverable" followed by the finished deliverable.',
  ].join('\n'),
  'orchestrator-deliver': [
    'Operator role: orchestrator-deliver',
    'You are the orchestrator of {{assistant}}. Close the mission "{{title}}" for {{user}}.',
    '{{note}}',
    'Review:',
    '{{review}}',
    'Write a short summary with next steps, and what to remember.',
  ].join('\n'),
};

function between(text: string, start: string, end: string): string {
  const from = text.indexOf(start);
  if (from < 0) return '';
  const rest = text.slice(from + start.length);
  const to = rest.indexOf(end);
  return (to < 0 ? rest : rest.slice(0, to)).trim();
}

function briefOf(prompt: string): string {
  return between(prompt, 'Brief:\n', '\nEnd of brief.') || between(prompt, 'Mission brief: ', '\n');
}

function titleFor(brief: string): string {
  const words = brief.replace(/[^\p{L}\p{N}\s-]/gu, '').split(/\s+/).filter(Boolean).slice(0, 6);
  const title = words.join(' ');
  return title ? title[0].toUpperCase() + title.slice(1) : 'Mission';
}

function planReply(prompt: string): RunScript {
  const brief = briefOf(prompt);
  const title = titleFor(brief);
  const plan = {
    title,
    summary: `Research the numbers, set the angle, then write and review: ${title.toLowerCase()}.`,
    deliverable: 'markdown document',
    researcher: 'Collect this month\'s revenue, subscription and agency figures with their week-on-week change.',
    strategist: 'Decide the three messages that matter most and the order to present them in.',
    builder: `Write the deliverable for: ${brief}`,
    reviewer: 'Check figures against the research, tighten the wording, and make sure the brief is fully met.',
  };
  const text = `Here is the plan.\n\n\`\`\`json\n${JSON.stringify(plan, null, 2)}\n\`\`\`\n`;
  return { steps: [{ text }] };
}

const ROLE_SCRIPTS: Record<string, (prompt: string) => RunScript> = {
  'orchestrator-plan': planReply,
  researcher: () => ({
    steps: [
      { tool: 'tandeo_kpis' },
      { tool: 'business_sql' },
      {
        text:
          'Findings:\n- Revenue this month €8,940, 12.5% up week on week.\n' +
          '- 1,284 active subscriptions, 37 agencies, 412 creator accounts.\n' +
          '- Payment requests grew to 18% of revenue.\n',
      },
    ],
  }),
  strategist: () => ({
    steps: [
      {
        text:
          'Approach:\n1. Lead with growth: revenue and subscriptions.\n' +
          '2. Then the agency pipeline.\n3. Close with the one risk: payout delays.\n',
      },
    ],
  }),
  builder: (prompt) => {
    const title = titleFor(briefOf(prompt));
    const revision = /Revision requested by [^:\n]*: (.*)/.exec(prompt)?.[1]?.trim();
    const steps: RunScript['steps'] = [];
    if (/approv/i.test(briefOf(prompt))) {
      steps.push({
        approval: { description: `Save "${title}" to the shared Drive folder?`, command: `drive_upload "${title}.md"` },
      });
    }
    steps.push({
      text:
        `# ${title}\n\n${revision ? `_Revised: ${revision}_\n\n` : ''}Revenue this month is €8,940, up 12.5% on last week, ` +
        'driven by 1,284 active subscriptions.\n\n## Agencies\n37 agencies are active; two onboarded new creators.\n\n' +
        '## Risk\nPayouts ran two days late last week; the fix is scheduled.\n',
    });
    return { steps };
  },
  reviewer: (prompt) => {
    const build = between(prompt, 'Build:\n', '\nEnd of build.') || 'The deliverable as built.';
    return {
      steps: [{ text: `Review notes:\n- Figures match the research.\n- Wording tightened.\n\n## Final deliverable\n\n${build}\n` }],
    };
  },
  'orchestrator-deliver': (prompt) => {
    const revision = /Revision that was applied in this round: (.*)/.exec(prompt)?.[1];
    const head = revision ? `Revised as asked (${revision.trim()}). ` : '';
    return {
      steps: [
        {
          text:
            `${head}The deliverable is ready and reviewed. Next steps: share it with the team and ` +
            'check payouts on Friday. Remembered: monthly report format.',
        },
      ],
    };
  },
};

/** What a test or demo scripts for a role's next run. */
export interface RoleControl {
  /** Ends the run another way than completing: "failed" (with `error`), "cancelled" at the Core, or
   * "close" without a terminating event. */
  end?: Exclude<RunEnd, 'completed'>;
  error?: string;
  /** Asks this approval before the role's answer; the run waits for it. */
  approval?: { description?: string; command?: string; choices?: string[] };
  /** Pause between deltas, for a slow role. */
  deltaDelayMs?: number;
  /** Answers this text instead of the scripted one, for a long stream. */
  text?: string;
}

export const ROLE_KEYS = Object.keys(ROLE_TEMPLATES);

// Several words per delta, so that a whole mission runs through in a few seconds at the usual pace.
const ROLE_WORDS_PER_DELTA = 3;

function controlled(script: RunScript, control: RoleControl | undefined): RunScript {
  if (!control) return script;
  const steps = control.text === undefined ? [...script.steps] : [{ text: control.text }];
  if (control.approval) steps.splice(steps.length - 1, 0, { approval: control.approval });
  return {
    ...script,
    steps,
    end: control.end ?? script.end,
    error: control.error ?? script.error,
    deltaDelayMs: control.deltaDelayMs ?? script.deltaDelayMs,
  };
}

/** The scripted answer to a filled role template, with what was scripted for that role's next run;
 * undefined when the input is not a role template. */
export function roleReply(input: string, takeControl: (role: string) => RoleControl | undefined): RunScript | undefined {
  const role = /^Operator role: ([\w-]+)/.exec(input)?.[1];
  const script = role ? ROLE_SCRIPTS[role] : undefined;
  if (!role || !script) return undefined;
  return controlled({ ...script(input), wordsPerDelta: ROLE_WORDS_PER_DELTA }, takeControl(role));
}
