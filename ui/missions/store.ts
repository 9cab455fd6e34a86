/**
 * The interface-wide mission store: every mission in memory, which of them run here, and what
 * each open step has streamed so far. It outlives the mission panel, so missions keep running
 * while the panel is closed.
 *
 * Views use `subscribe` and `snapshot` as an external store: the snapshot is rebuilt on every
 * change, so its identity tells a change; `live` and `tools` are read with `stepEntryKey`.
 * `loadMissions` (when the panel opens or the settings change, and only with an API key) and
 * `deleteMission` are the panel's; the runner writes missions through `putMission` and `save`,
 * and its live entries through the step methods.
 */
import { createStore } from '../foundation/store.ts';
import { firstChars } from '../foundation/text.ts';
import type { Settings } from '../foundation/settings.ts';
import { TextMap } from './textMap.ts';
import {
  isFinal,
  stepEntryKey,
  timeStamp,
  type Mission,
  type RoleTemplates,
  type StepKey,
} from './vocabulary.ts';

/** A copy with its own `roles` map and `log` list, which may change without touching the original. */
export function missionCopy(mission: Mission, changes: Partial<Mission> = {}): Mission {
  return { ...mission, roles: { ...mission.roles }, log: [...mission.log], ...changes };
}

export interface MissionsSnapshot {
  /** Newest first for missions created here; a loaded list keeps the Bridge's order. */
  readonly missions: readonly Mission[];
  /** Missions with a runner in this interface. */
  readonly running: ReadonlySet<string>;
  /** "{mission id}:{step key}" → the text the step's open run has streamed so far. */
  readonly live: ReadonlyMap<string, string>;
  /** Same keys → the tool the step's open run last started and has not reported complete. */
  readonly tools: ReadonlyMap<string, string>;
  /** Same keys → the Core's id of the step's open run, by which its approval is known. */
  readonly runs: ReadonlyMap<string, string>;
}

/** The Bridge requests the store makes. */
export interface MissionBridge {
  listMissions(settings: Settings, signal: AbortSignal): Promise<readonly Mission[]>;
  saveMission(settings: Settings, mission: Mission, signal: AbortSignal): Promise<void>;
  deleteMission(settings: Settings, id: string, signal: AbortSignal): Promise<void>;
  fetchRoleTemplates(settings: Settings, signal: AbortSignal): Promise<RoleTemplates>;
}

export interface MissionStoreOptions {
  bridge: MissionBridge;
  /** Ends background saves when the interface goes away. */
  lifetime: AbortSignal;
  now?: () => Date;
}

export const INTERRUPTED_AT_LOAD =
  'Interrupted — the app was closed while the team was working. Resume to continue where it stopped.';
const LOG_TEXT_LIMIT = 200;

export type MissionStore = ReturnType<typeof createMissionStore>;

interface WaitingSave {
  settings: Settings;
  mission: Mission;
  /** Resolves the saves this one stands for. */
  settled: Array<() => void>;
}

export function createMissionStore({ bridge, lifetime, now = () => new Date() }: MissionStoreOptions) {
  // Every member is replaced on a change, never edited, so a snapshot can hold them as they are.
  let missions: readonly Mission[] = [];
  let running: ReadonlySet<string> = new Set();
  let live = TextMap.EMPTY;
  let tools = TextMap.EMPTY;
  let runs = TextMap.EMPTY;
  const view = createStore<MissionsSnapshot>({ missions, running, live, tools, runs });

  function notify(): void {
    view.update(() => ({ missions, running, live, tools, runs }));
  }

  let templates: RoleTemplates | undefined;
  let latestLoad = 0;
  // Counts the runner's ends, so a load can tell which missions ran here since it asked.
  let runnerEnds = 0;
  const endedAt = new Map<string, number>();

  // Per mission with a save on its way: the newest record that waits for it (none yet: null).
  // Saves of one mission reach the Bridge in the order made, one at a time; records that wait
  // together are sent as the last of them, which holds everything the earlier ones held.
  const waitingSaves = new Map<string, WaitingSave | null>();

  /** Saves in the background, in order; the store keeps the state and the Bridge the last save it
   * got. Resolves once this record, or a later one of the same mission, has been sent. */
  function saveQuietly(settings: Settings, mission: Mission): Promise<void> {
    if (lifetime.aborted) return Promise.resolve();
    return new Promise((settled) => {
      if (waitingSaves.has(mission.id)) {
        const earlier = waitingSaves.get(mission.id)?.settled ?? [];
        waitingSaves.set(mission.id, { settings, mission, settled: [...earlier, settled] });
      } else {
        waitingSaves.set(mission.id, null);
        void sendSaves({ settings, mission, settled: [settled] });
      }
    });
  }

  async function sendSaves(first: WaitingSave): Promise<void> {
    const { id } = first.mission;
    for (let save: WaitingSave | null = first; save; ) {
      if (!lifetime.aborted) await bridge.saveMission(save.settings, save.mission, lifetime).catch(() => {});
      for (const settled of save.settled) settled();
      save = waitingSaves.get(id) ?? null;
      waitingSaves.set(id, null);
    }
    waitingSaves.delete(id);
  }

  /** Takes a copy (with its own `roles` map and `log` list) in place of the record with the same
   * id, or in front; the caller keeps working on its own object. */
  function putMission(mission: Mission): Mission {
    const copy = missionCopy(mission);
    const at = missions.findIndex((held) => held.id === mission.id);
    missions = at === -1 ? [copy, ...missions] : missions.with(at, copy);
    notify();
    return copy;
  }

  return {
    snapshot: view.snapshot,
    subscribe: view.subscribe,

    /**
     * Fills the list from the Bridge. A mission that ran here since the list was asked for (running
     * then, or started or finished since) keeps the store's copy: the Bridge's may predate its last
     * saves. Any other unfinished mission is found interrupted and saved so. A list that a newer
     * load overtook is dropped. Fails with the Bridge's error and leaves the list as it was.
     */
    async loadMissions(settings: Settings, signal: AbortSignal): Promise<void> {
      const load = ++latestLoad;
      const askedAt = runnerEnds;
      const listed = await bridge.listMissions(settings, signal);
      if (load !== latestLoad) return;
      const ranHere = (id: string) => running.has(id) || (endedAt.get(id) ?? -1) >= askedAt;
      const listedIds = new Set(listed.map((mission) => mission.id));
      // One the Bridge does not list yet (its creation crossed the list request) stays in front.
      const unlisted = missions.filter((mission) => ranHere(mission.id) && !listedIds.has(mission.id));
      const held = new Map(missions.map((mission) => [mission.id, mission]));
      const fromList = listed.map((mission) => {
        if (ranHere(mission.id)) return held.get(mission.id) ?? mission;
        if (isFinal(mission.status)) return mission;
        const interrupted: Mission = { ...mission, status: 'interrupted', error: INTERRUPTED_AT_LOAD };
        void saveQuietly(settings, interrupted);
        return interrupted;
      });
      missions = [...unlisted, ...fromList];
      notify();
    },

    putMission,

    /** Puts the record and saves the store's copy to the Bridge, ignoring a failed save. */
    save(settings: Settings, mission: Mission): Promise<void> {
      return saveQuietly(settings, putMission(mission));
    },

    /** Removes the mission at the Bridge, then here; a refusal changes nothing and is raised. */
    async deleteMission(settings: Settings, id: string, signal: AbortSignal): Promise<void> {
      await bridge.deleteMission(settings, id, signal);
      missions = missions.filter((mission) => mission.id !== id);
      notify();
    },

    /** Adds an entry to a working record (not to the store's copy: that changes by a put). */
    appendLog(mission: Mission, who: string, text: string): void {
      mission.log.push({ t: timeStamp(now()), who, text: firstChars(text, LOG_TEXT_LIMIT) });
    },

    /** From memory after the first success; a failure is not remembered, so the next asks again. */
    async fetchRoleTemplates(settings: Settings, signal: AbortSignal): Promise<RoleTemplates> {
      templates ??= await bridge.fetchRoleTemplates(settings, signal);
      return templates;
    },

    // The runner's side.

    setRunning(id: string, isRunning: boolean): void {
      const next = new Set(running);
      if (isRunning) next.add(id);
      else {
        next.delete(id);
        endedAt.set(id, runnerEnds++);
      }
      running = next;
      notify();
    },

    openStep(missionId: string, step: StepKey): void {
      live = live.with(stepEntryKey(missionId, step), '');
      notify();
    },

    appendLive(missionId: string, step: StepKey, piece: string): void {
      const key = stepEntryKey(missionId, step);
      live = live.with(key, (live.get(key) ?? '') + piece);
      notify();
    },

    /** A tool name while it runs; undefined once a tool of the step reports complete. */
    setTool(missionId: string, step: StepKey, tool: string | undefined): void {
      tools = tools.with(stepEntryKey(missionId, step), tool);
      notify();
    },

    /** The step's run exists at the Core. */
    setStepRun(missionId: string, step: StepKey, runId: string): void {
      runs = runs.with(stepEntryKey(missionId, step), runId);
      notify();
    },

    closeStep(missionId: string, step: StepKey): void {
      const key = stepEntryKey(missionId, step);
      live = live.with(key, undefined);
      tools = tools.with(key, undefined);
      runs = runs.with(key, undefined);
      notify();
    },
  };
}
