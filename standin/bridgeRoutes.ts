import { localStamp } from './clock.ts';
import { DEFAULT_TRANSCRIPT, type ScenarioState } from './control.ts';
import { documentRoutes } from './documentRoutes.ts';
import { HttpError, jsonObject, textField } from './http.ts';
import type { KeptAudio } from './keptAudio.ts';
import { missionRoutes } from './missionRoutes.ts';
import { recognise } from './recognise.ts';
import { checkRecording } from './recording.ts';
import { Reply, route, type Route } from './router.ts';
import type { BridgeData } from './sampleData.ts';
import { sourceRoutes } from './sourceRoutes.ts';
import { synthesize } from './speech.ts';

type Store = { data: BridgeData };

function stateRecord(data: BridgeData, fresh: boolean): Record<string, unknown> {
  return {
    ...data.dashboard,
    sources: data.sources,
    approvals: data.approvals,
    gathered: localStamp(new Date()),
    fresh,
  };
}

function speechRoutes(scenario: ScenarioState, audio: KeptAudio | undefined): Route[] {
  return [
    route('POST', '/tts', async ({ body }) => {
      const text = textField(jsonObject(body), 'text').trim();
      if (!text) throw new HttpError(400, 'text is required');
      const { wav } = await synthesize(text);
      return new Reply(200, undefined, { type: 'audio/wav', data: wav });
    }),
    route('POST', '/stt', async ({ body }) => {
      const upload = body.files.audio;
      if (!upload) throw new HttpError(400, 'an audio part is required');
      const check = checkRecording(upload);
      if ('problem' in check) throw new HttpError(400, check.problem);
      audio?.upload(upload.data);
      // Digital silence holds no words, as a real recogniser would find.
      if (check.silent) return { text: '' };
      if (scenario.transcript !== undefined) return { text: scenario.transcript };
      const heard = check.speech16k ? await recognise(upload.data) : undefined;
      return { text: heard ?? DEFAULT_TRANSCRIPT };
    }),
  ];
}

function automationRoutes(store: Store): Route[] {
  return [
    route('GET', '/cron', () => store.data.automations),
    route('POST', '/cron/:id/:action', ({ params: [id, action] }) => {
      const job = store.data.automations.find((a) => a.id === id);
      if (!job) throw new HttpError(404, `unknown automation ${id}`);
      if (action === 'pause') job.enabled = false;
      else if (action === 'resume') job.enabled = true;
      else if (action === 'run') {
        job.last_run = localStamp(new Date()).slice(0, 16);
        job.last_status = 'ok';
        store.data.runs.unshift({ name: job.name, status: 'completed', start: localStamp(new Date()), dur: 3 });
      } else throw new HttpError(400, `unknown action ${action}`);
      return { ok: true };
    }),
    route('GET', '/runs', ({ query }) => {
      const days = Number(query.get('days') ?? '7');
      if (!Number.isFinite(days) || days < 0) throw new HttpError(400, 'days must be a number');
      const since = localStamp(new Date(Date.now() - days * 86_400_000));
      return store.data.runs.filter((r) => r.start >= since);
    }),
  ];
}

function goalRoutes(store: Store): Route[] {
  return [
    route('GET', '/goals', () => store.data.goals),
    route('POST', '/goals', ({ body }) => {
      const text = textField(jsonObject(body), 'text').trim();
      if (!text) throw new HttpError(400, 'describe the goal in a few words');
      store.data.goals.unshift({ goal: text, status: 'active', turns_used: 0, max_turns: 20 });
      return { ok: true, note: `Goal started: ${text} — up to 20 turns.` };
    }),
    route('POST', '/goals/action', ({ body }) => {
      const action = textField(jsonObject(body), 'action');
      const goals = store.data.goals;
      if (action === 'clear') goals.length = 0;
      else if (action === 'pause' || action === 'resume') {
        const [from, to] = action === 'pause' ? ['active', 'paused'] : ['paused', 'active'];
        for (const goal of goals) if (goal.status === from) goal.status = to;
      } else throw new HttpError(400, 'action must be pause, resume or clear');
      return { ok: true };
    }),
  ];
}

function knowledgeRoutes(store: Store): Route[] {
  return [
    route('GET', '/memories', () => ({ items: store.data.memories })),
    route('GET', '/rules', () => ({ rules: store.data.rules })),
    route('POST', '/rules/remove', ({ body }) => {
      const pattern = textField(jsonObject(body), 'pattern');
      const at = store.data.rules.indexOf(pattern);
      if (at < 0) throw new HttpError(404, 'no such rule');
      store.data.rules.splice(at, 1);
      return { ok: true };
    }),
    route('GET', '/specialists', () => ({ specialists: store.data.specialists })),
    route('DELETE', '/specialists/:id', ({ params: [id] }) => {
      const at = store.data.specialists.findIndex((s) => s.id === id);
      if (at < 0) throw new HttpError(404, `unknown specialist ${id}`);
      store.data.specialists.splice(at, 1);
      return { ok: true };
    }),
  ];
}

function profileRoutes(store: Store): Route[] {
  return [
    route('GET', '/state', ({ query }) => stateRecord(store.data, query.get('refresh') === '1')),
    route('GET', '/appconfig', () => store.data.appConfig),
    route('PUT', '/appconfig', ({ body }) => {
      store.data.appConfig = jsonObject(body);
      return store.data.appConfig;
    }),
  ];
}

export function bridgeRoutes(store: Store, scenario: ScenarioState, audio?: KeptAudio): Route[] {
  return [
    ...profileRoutes(store),
    ...speechRoutes(scenario, audio),
    ...automationRoutes(store),
    ...goalRoutes(store),
    ...knowledgeRoutes(store),
    ...sourceRoutes(store),
    ...documentRoutes(store),
    ...missionRoutes(store),
  ];
}
