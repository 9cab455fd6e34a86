/**
 * The mission runner: carries a mission from its brief to a reviewed deliverable, one Core run per
 * step (plan; research and strategy side by side; build; review; deliver), streaming every step
 * into the mission store and saving the mission after every change of state.
 *
 * Entry points, each taking the settings record first: `startMission` (creates the mission and
 * answers its record, the run goes on in the background), `resumeMission` (also the retry of a
 * failed mission), `reviseMission` and `stopMission`. Every step tests what is already done, so a
 * resumed mission continues at its first unfinished step.
 */
import { errorText } from '../foundation/errorText.ts';
import type { Settings } from '../foundation/settings.ts';
import type { ChatMessage, PendingApproval, RunHandlers, ToolPhase } from '../services/core.ts';
import { missionRun, type RunMode } from '../services/coreRun.ts';
import { extractDeliverable, parsePlan } from './answers.ts';
import { missionCopy, type MissionStore } from './store.ts';
import { fillTemplate, type TemplateVariables } from './template.ts';
import {
  TEAM_ROLES,
  timeStamp,
  type Mission,
  type MissionPlan,
  type RoleRecord,
  type RoleRecords,
  type StepKey,
  type TeamRole,
} from './vocabulary.ts';

/** What the main screen does with a mission's approvals and tool activity. */
export interface MissionHandlers {
  /** Shown in the main screen's approval banner and answered under the run's id. */
  onApproval(approval: PendingApproval): void;
  onTool(tool: string, phase: ToolPhase): void;
  /** A step's run has ended: an approval it asked for can no longer be answered. */
  onRunEnded(runId: string): void;
}

export interface MissionCore {
  createMission(settings: Settings, brief: string, business: string, signal: AbortSignal): Promise<Mission>;
  streamRun(settings: Settings, messages: readonly ChatMessage[], handlers: RunHandlers, mode: RunMode): Promise<string>;
  stopRun(settings: Settings, runId: string, signal: AbortSignal): Promise<void>;
}

export interface MissionRunnerOptions {
  store: MissionStore;
  services: MissionCore;
  /** Abandons every run when the interface goes away. */
  lifetime: AbortSignal;
  now?: () => Date;
}

interface RunnerControl {
  /** Shared by every Core request of the mission. */
  cancel: AbortController;
  /** Core runs open at the moment, told to stop when the mission is stopped. */
  openRuns: Set<string>;
}

const STOPPED = 'stopped';
const BOTH_RESEARCH_FAILED = 'research and strategy both failed';
const NOT_VALID_PLAN = 'plan was not valid JSON — running builder + reviewer on the brief';
const RESEARCH_ROLES = ['researcher', 'strategist'] as const;

const stoppedText = (userName: string) => `Stopped by ${userName}. Resume to continue from the last finished step.`;
const revisionNote = (revision: string) => (revision ? `Revision that was applied in this round: ${revision}` : '');

function idleRole(task: string | null): RoleRecord {
  return { status: 'idle', task, output: '' };
}

function plannedRole(task: string | null): RoleRecord {
  return task === null ? { status: 'skipped', task: null, output: '' } : idleRole(task);
}

/** The four roles' records changed; members under other names stay as they are. */
function mapRoles(roles: RoleRecords, change: (role: RoleRecord) => RoleRecord): RoleRecords {
  const changed: RoleRecords = { ...roles };
  for (const id of TEAM_ROLES) {
    const role = roles[id];
    if (role) changed[id] = change(role);
  }
  return changed;
}

export type MissionRunner = ReturnType<typeof createMissionRunner>;

export function createMissionRunner({ store, services, lifetime, now = () => new Date() }: MissionRunnerOptions) {
  const controls = new Map<string, RunnerControl>();

  async function run(settings: Settings, m: Mission, handlers: MissionHandlers, revision: string): Promise<void> {
    store.setRunning(m.id, true);
    const base: TemplateVariables = {
      assistant: settings.assistantName,
      user: settings.userName,
      business: m.business,
      brief: m.brief,
      date: now().toISOString().slice(0, 10),
    };
    const control: RunnerControl = { cancel: new AbortController(), openRuns: new Set() };
    controls.set(m.id, control);
    const { signal } = control.cancel;
    const abandon = () => control.cancel.abort();
    lifetime.addEventListener('abort', abandon);

    const stamp = () => timeStamp(now());
    const log = (who: string, text: string) => store.appendLog(m, who, text);
    const save = () => void store.save(settings, m);
    const outputOf = (id: TeamRole) => m.roles[id]?.output ?? '';
    const doneOutput = (id: TeamRole) => (m.roles[id]?.status === 'done' ? outputOf(id) : '');
    const ready = (id: TeamRole) => {
      const role = m.roles[id];
      return role?.status === 'idle' && Boolean(role.task);
    };

    let templates: Readonly<Record<string, string>> = {};

    /** One Core run for a step, its text streamed into the store; answers the trimmed result. */
    async function runStep(step: StepKey, templateKey: string, own: TemplateVariables): Promise<string> {
      const template = templates[templateKey];
      if (template === undefined) throw new Error(`The role template "${templateKey}" is missing`);
      const input = fillTemplate(template, { ...base, ...own });
      store.openStep(m.id, step);
      let runId: string | undefined;
      try {
        const result = await services.streamRun(
          settings,
          [{ role: 'user', content: input }],
          {
            signal,
            onToken: (piece) => store.appendLive(m.id, step, piece),
            onApproval: (approval) => handlers.onApproval(approval),
            onTool(tool, phase) {
              store.setTool(m.id, step, phase === 'started' ? tool : undefined);
              handlers.onTool(tool, phase);
            },
            onRun(id) {
              runId = id;
              control.openRuns.add(id);
              store.setStepRun(m.id, step, id);
            },
          },
          missionRun,
        );
        return result.trim();
      } finally {
        if (runId !== undefined) {
          control.openRuns.delete(runId);
          handlers.onRunEnded(runId);
        }
        store.closeStep(m.id, step);
      }
    }

    async function runRole(id: TeamRole, own: TemplateVariables): Promise<string> {
      const role: RoleRecord = { ...(m.roles[id] ?? idleRole(null)), status: 'working', started: stamp(), output: '' };
      m.roles[id] = role;
      log(id, 'started');
      save();
      try {
        const result = await runStep(id, id, { ...own, task: role.task });
        m.roles[id] = { ...role, status: 'done', ended: stamp(), output: result };
        log(id, `done · ${[...result].length} chars`);
        save();
        return result;
      } catch (error) {
        if (signal.aborted) {
          m.roles[id] = { ...role, status: 'idle', output: '' };
          throw new Error(STOPPED, { cause: error });
        }
        const message = errorText(error);
        m.roles[id] = { ...role, status: 'failed', ended: stamp(), output: message };
        log(id, `failed: ${message}`);
        save();
        throw error;
      }
    }

    async function makePlan(): Promise<MissionPlan> {
      m.status = 'planning';
      m.phase = 'plan';
      log('orchestrator', 'planning');
      save();
      const answer = await runStep('plan', 'orchestrator-plan', { context: '' });
      const { plan, parsed } = parsePlan(answer, m.brief);
      m.plan = plan;
      m.title = plan.title;
      log('orchestrator', parsed ? `plan: ${plan.summary || plan.title}` : NOT_VALID_PLAN);
      m.roles = {
        researcher: plannedRole(plan.researcher),
        strategist: plannedRole(plan.strategist),
        builder: idleRole(plan.builder),
        reviewer: idleRole(plan.reviewer),
      };
      save();
      return plan;
    }

    try {
      templates = await store.fetchRoleTemplates(settings, signal);
      const plan = m.plan ?? (await makePlan());

      const researching = RESEARCH_ROLES.filter(ready);
      if (researching.length > 0) {
        m.status = 'working';
        m.phase = 'research';
        save();
        const ended = await Promise.allSettled(researching.map((id) => runRole(id, {})));
        if (signal.aborted) throw new Error(STOPPED);
        if (ended.every((result) => result.status === 'rejected')) throw new Error(BOTH_RESEARCH_FAILED);
      }

      const prepared = { research: doneOutput('researcher'), strategy: doneOutput('strategist') };
      if (m.roles.builder?.status !== 'done') {
        m.phase = 'build';
        m.status = 'working';
        save();
        // A revision starts from the deliverable so far, which stays until the new one replaces it.
        await runRole('builder', { ...prepared, deliverable: plan.deliverable, previous: m.deliverable });
      }
      if (m.roles.reviewer?.status !== 'done') {
        m.phase = 'review';
        m.status = 'reviewing';
        save();
        await runRole('reviewer', { ...prepared, build: outputOf('builder') });
      }

      m.deliverable = extractDeliverable(outputOf('reviewer')) || outputOf('builder');
      if (!m.summary) {
        m.phase = 'deliver';
        m.status = 'delivering';
        log('orchestrator', 'closing the mission');
        save();
        m.summary = await runStep('deliver', 'orchestrator-deliver', {
          title: m.title,
          review: outputOf('reviewer'),
          note: revisionNote(revision),
        });
      }
      m.status = 'done';
      m.phase = 'done';
      log('orchestrator', 'delivered');
      save();
    } catch (error) {
      const message = errorText(error);
      const stopped = signal.aborted || /stopped|abort/i.test(message);
      m.status = stopped ? 'interrupted' : 'failed';
      m.error = stopped ? stoppedText(settings.userName) : message;
      m.roles = mapRoles(m.roles, (role) => {
        if (role.status !== 'working') return role;
        return stopped ? { ...role, status: 'idle', output: '' } : { ...role, status: 'failed' };
      });
      log('orchestrator', stopped ? STOPPED : `failed: ${message}`);
      save();
    } finally {
      lifetime.removeEventListener('abort', abandon);
      controls.delete(m.id);
      store.setRunning(m.id, false);
    }
  }

  /** The store's record of a mission that no runner works on, if there is one. */
  function idleMission(id: string): Mission | undefined {
    const { missions, running } = store.snapshot();
    return running.has(id) ? undefined : missions.find((mission) => mission.id === id);
  }

  return {
    /** Creates the mission at the Bridge, puts it in front and starts its runner without waiting;
     * answers the new record. A refused creation is raised and nothing enters the store. */
    async startMission(settings: Settings, brief: string, business: string, handlers: MissionHandlers): Promise<Mission> {
      const created = await services.createMission(settings, brief.trim(), business, lifetime);
      const mission: Mission = { ...created, roles: {} };
      store.putMission(mission);
      void run(settings, missionCopy(mission), handlers, '');
      return mission;
    },

    /** Resumes a stopped mission or retries a failed one: roles that were working or failed run
     * again, finished steps are kept. Does nothing for an unknown or running mission. */
    resumeMission(settings: Settings, id: string, handlers: MissionHandlers): void {
      const held = idleMission(id);
      if (!held) return;
      const m = missionCopy(held, {
        error: null,
        roles: mapRoles(held.roles, (role) =>
          role.status === 'working' || role.status === 'failed' ? { ...role, status: 'idle', output: '' } : role,
        ),
      });
      store.appendLog(m, settings.userName, 'resumed');
      store.putMission(m);
      void run(settings, m, handlers, '');
    },

    /** Builds and reviews a finished mission again with the user's revision, then closes it with a
     * note of that revision. Does nothing for an unknown, unplanned or running mission. */
    reviseMission(settings: Settings, id: string, revision: string, handlers: MissionHandlers): void {
      const held = idleMission(id);
      if (!held?.plan) return;
      const { plan } = held;
      const note = revision.trim();
      const builderTask = [
        plan.builder,
        '',
        `Revision requested by ${settings.userName}: ${note}`,
        'Start from the previous version and apply the revision fully.',
      ].join('\n');
      const m = missionCopy(held, {
        status: 'working',
        phase: 'build',
        error: null,
        summary: '',
        roles: { ...held.roles, builder: idleRole(builderTask), reviewer: idleRole(plan.reviewer) },
      });
      store.appendLog(m, settings.userName, `Revision: ${note}`);
      store.putMission(m);
      void run(settings, m, handlers, note);
    },

    /** Cancels every request of the mission and tells the Core to stop each of its open runs. */
    async stopMission(settings: Settings, id: string): Promise<void> {
      const control = controls.get(id);
      if (!control) return;
      const open = [...control.openRuns];
      control.cancel.abort();
      await Promise.all(open.map((runId) => services.stopRun(settings, runId, lifetime).catch(() => {})));
    },
  };
}
