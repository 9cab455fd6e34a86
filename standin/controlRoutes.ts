import type { StandinControl } from './control.ts';
import { FAULT_KINDS, type Fault } from './faults.ts';
import { HttpError, jsonObject, textField } from './http.ts';
import { ROLE_KEYS, type RoleControl } from './missionRoles.ts';
import { route, type Route } from './router.ts';
import { SCENARIO_NAMES, type RunScript, type ScenarioName } from './runScript.ts';

function numberField(obj: Record<string, unknown>, name: string): number {
  const value = obj[name];
  if (typeof value !== 'number' || !Number.isFinite(value)) throw new HttpError(400, `${name} must be a number`);
  return value;
}

function optionalNumber(obj: Record<string, unknown>, name: string): number | undefined {
  return obj[name] === undefined ? undefined : numberField(obj, name);
}

function matchOf(obj: Record<string, unknown>): { method?: string; path: string } {
  const path = textField(obj, 'path');
  if (!path) throw new HttpError(400, 'path is required');
  return { method: textField(obj, 'method') || undefined, path };
}

function queueRun(control: StandinControl, body: Record<string, unknown>): void {
  if (typeof body.reply === 'string') return control.nextReply(body.reply);
  const scenario = body.scenario;
  if (typeof scenario === 'string') {
    if (!(SCENARIO_NAMES as readonly string[]).includes(scenario)) {
      throw new HttpError(400, `scenario must be one of ${SCENARIO_NAMES.join(', ')}`);
    }
    return control.nextRun(scenario as ScenarioName);
  }
  const script = body.script as RunScript | undefined;
  if (!script || !Array.isArray(script.steps)) throw new HttpError(400, 'give reply, scenario or script with steps');
  control.nextRun(script);
}

function faultOf(body: Record<string, unknown>): Fault {
  const kind = FAULT_KINDS.find((name) => name === body.kind);
  if (!kind) throw new HttpError(400, `kind must be one of ${FAULT_KINDS.join(', ')}`);
  return { kind, byteDelayMs: optionalNumber(body, 'byteDelayMs') };
}

const ROLE_ENDS = ['failed', 'cancelled', 'close'] as const;

function roleControlOf(body: Record<string, unknown>): { role: string; control: RoleControl } {
  const role = textField(body, 'role');
  if (!ROLE_KEYS.includes(role)) throw new HttpError(400, `role must be one of ${ROLE_KEYS.join(', ')}`);
  const control: RoleControl = {};
  if (body.end !== undefined) {
    const end = ROLE_ENDS.find((name) => name === body.end);
    if (!end) throw new HttpError(400, `end must be one of ${ROLE_ENDS.join(', ')}`);
    control.end = end;
  }
  if (body.error !== undefined) control.error = textField(body, 'error');
  control.deltaDelayMs = optionalNumber(body, 'deltaDelayMs');
  if (body.approval !== undefined) {
    if (typeof body.approval !== 'object' || body.approval === null || Array.isArray(body.approval)) {
      throw new HttpError(400, 'approval must be an object');
    }
    const approval = body.approval as Record<string, unknown>;
    const { choices } = approval;
    if (choices !== undefined && !(Array.isArray(choices) && choices.every((c) => typeof c === 'string'))) {
      throw new HttpError(400, 'approval.choices must be a list of texts');
    }
    control.approval = {
      description: textField(approval, 'description') || undefined,
      command: textField(approval, 'command') || undefined,
      choices: choices as string[] | undefined,
    };
  }
  return { role, control };
}

/** The scenario control over HTTP, for curl and `make run` demos; the interface never calls it. */
export function controlRoutes(control: StandinControl): Route[] {
  return [
    route('GET', '/_control/requests', ({ query }) => {
      const path = query.get('path');
      return path ? control.requests({ method: query.get('method') ?? undefined, path }) : control.requests();
    }),
    route('GET', '/_control/approvals', () => control.approvals()),
    route('GET', '/_control/runs', () => control.runs()),
    route('GET', '/_control/wake', () => control.wakeStats()),
    route('POST', '/_control/wake', ({ body }) => {
      const command = body.json === undefined ? undefined : jsonObject(body).command;
      return { delivered: control.emitWake(typeof command === 'string' ? command : undefined) };
    }),
    route('POST', '/_control/wake/error', ({ body }) => ({
      delivered: control.emitWakeError(textField(jsonObject(body), 'message') || 'wake detector failed'),
    })),
    route('POST', '/_control/wake/drop', () => {
      control.dropWakeSockets();
      return { ok: true };
    }),
    route('POST', '/_control/transcript', ({ body }) => {
      control.setTranscript(textField(jsonObject(body), 'text'));
      return { ok: true };
    }),
    route('POST', '/_control/delta-delay', ({ body }) => {
      control.setDeltaDelay(numberField(jsonObject(body), 'ms'));
      return { ok: true };
    }),
    route('POST', '/_control/next-run', ({ body }) => {
      queueRun(control, jsonObject(body));
      return { ok: true };
    }),
    route('POST', '/_control/mission-role', ({ body }) => {
      const { role, control: scripted } = roleControlOf(jsonObject(body));
      control.scriptRole(role, scripted);
      return { ok: true };
    }),
    route('POST', '/_control/fail-next-run', ({ body }) => {
      const form = jsonObject(body);
      control.failNextRun(numberField(form, 'status'), textField(form, 'detail') || undefined);
      return { ok: true };
    }),
    route('POST', '/_control/fail-next', ({ body }) => {
      const form = jsonObject(body);
      control.failNext({
        ...matchOf(form),
        status: numberField(form, 'status'),
        detail: textField(form, 'detail') || undefined,
        times: optionalNumber(form, 'times'),
      });
      return { ok: true };
    }),
    route('POST', '/_control/delay-next', ({ body }) => {
      const form = jsonObject(body);
      control.delayNext({ ...matchOf(form), ms: numberField(form, 'ms'), times: optionalNumber(form, 'times') });
      return { ok: true };
    }),
    route('POST', '/_control/fault', ({ body }) => {
      control.setFault(faultOf(jsonObject(body)));
      return { ok: true };
    }),
    route('POST', '/_control/fault/clear', () => {
      control.clearFault();
      return { ok: true };
    }),
    // Answered first: the restart cuts every connection, this one included.
    route('POST', '/_control/restart', ({ body, res }) => {
      const downMs = body.json === undefined ? undefined : optionalNumber(jsonObject(body), 'ms');
      res.once('finish', () => void control.restart(downMs));
      return { ok: true };
    }),
    route('POST', '/_control/reset', () => {
      control.reset();
      return { ok: true };
    }),
  ];
}
