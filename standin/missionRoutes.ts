import { randomUUID } from 'node:crypto';
import { localStamp } from './clock.ts';
import { HttpError, jsonObject, textField } from './http.ts';
import { ROLE_TEMPLATES } from './missionRoles.ts';
import { route, type Route } from './router.ts';
import type { BridgeData, Mission } from './sampleData.ts';

type Store = { data: BridgeData };

function titleOf(brief: string): string {
  const firstLine = brief.split('\n')[0];
  return firstLine.length > 60 ? `${firstLine.slice(0, 57)}…` : firstLine;
}

function index(store: Store, id: string): number {
  const at = store.data.missions.findIndex((m) => m.id === id);
  if (at < 0) throw new HttpError(404, `unknown mission ${id}`);
  return at;
}

export function missionRoutes(store: Store): Route[] {
  return [
    route('GET', '/missions', () => store.data.missions),
    route('POST', '/missions', ({ body }) => {
      const form = jsonObject(body);
      const brief = textField(form, 'brief').trim();
      if (!brief) throw new HttpError(400, 'the brief is empty');
      const created = localStamp(new Date());
      const mission: Mission = {
        id: `m-${randomUUID().slice(0, 8)}`,
        created,
        brief,
        business: textField(form, 'business'),
        title: titleOf(brief),
        status: 'planning',
        roles: {},
        log: [{ t: created, who: 'bridge', text: 'mission created' }],
        deliverable: '',
        summary: '',
        error: null,
      };
      store.data.missions.unshift(mission);
      return mission;
    }),
    route('PUT', '/missions/:id', ({ params: [id], body }) => {
      const at = index(store, id);
      const { created } = store.data.missions[at];
      store.data.missions[at] = { ...jsonObject(body), id, created };
      return { ok: true };
    }),
    route('DELETE', '/missions/:id', ({ params: [id] }) => {
      store.data.missions.splice(index(store, id), 1);
      return { ok: true };
    }),
    route('GET', '/operator/roles', () => ROLE_TEMPLATES),
  ];
}
