import { memo, useSyncExternalStore } from '../../foundation/viewHooks';
import { useEffect, useRef, useState } from 'preact/hooks';
import { ApprovalButtons, type ApprovalProps } from '../../conversation/ApprovalButtons';
import type { WaitingApprovals } from '../../conversation/approvals';
import { useCoalescedSnapshot } from '../../foundation/coalescedSnapshot';
import { useFocusEntry } from '../../foundation/focusEntry';
import { useLifetime } from '../../foundation/lifetime';
import type { Settings } from '../../foundation/settings';
import { commandKeyHint, currentPlatform } from '../../foundation/platform';
import { formatTime } from '../../foundation/time';
import type { MissionHandlers, MissionRunner } from '../runner';
import type { MissionsSnapshot, MissionStore } from '../store';
import { STATUS_WORDS, stepEntryKey, type LogEntry, type Mission, type MissionStatus, type OperatorRole } from '../vocabulary';
import { MiniGraph, MissionCanvas, personOf } from './MissionGraph';
import {
  nodeById,
  nodeTexts,
  NODES,
  OPERATORS,
  roleCardTexts,
  stepApproval,
  STEPS,
  stepState,
  WAITING_FOR_APPROVAL,
  wordCount,
  type NodeId,
} from './missionGraph';
import {
  BUSINESSES,
  createMissionPanel,
  QUICK_BRIEFS,
  type MissionPanel as PanelModel,
  type MissionPanelDeps,
  type MissionPanelState,
} from './missionPanelState';
import { textBlocks, type TextBlocks } from './textBlocks';
import './missionPanel.css';

export interface MissionPanelProps {
  store: MissionStore;
  runner: MissionRunner;
  handlers: MissionHandlers;
  settings: Settings;
  coreReachable: boolean;
  /** Every approval waiting here; a step's own shows on its node, since the banner is hidden. */
  approvals: WaitingApprovals;
  answerApproval: ApprovalProps['onAnswer'];
  confirm: MissionPanelDeps['confirm'];
  /** A mission to show, asked for from outside the panel; each new object selects it again. */
  shown?: { id: string } | null;
  onClose(): void;
}

const LOG_SHOWN = 8;
const PLAN_DELIVERABLE_SHOWN = 80;
const JOB_SHOWN = 34;

/** The mission control panel: everything it holds is lost when it closes; the missions are not. */
export function MissionPanel(props: MissionPanelProps) {
  const { store, settings, coreReachable } = props;
  const lifetime = useLifetime();
  const current = useRef({ settings, coreReachable });
  current.current = { settings, coreReachable };
  const box = useFocusEntry<HTMLElement>();
  const [panel] = useState(() =>
    createMissionPanel({
      store,
      runner: props.runner,
      handlers: props.handlers,
      settings: () => current.current.settings,
      coreReachable: () => current.current.coreReachable,
      confirm: props.confirm,
      writeClipboard: (text) => navigator.clipboard.writeText(text),
      lifetime: lifetime.signal,
    }),
  );
  const ui = useSyncExternalStore(panel.subscribe, panel.snapshot);
  const missions = useCoalescedSnapshot(store);
  useEffect(() => void panel.load(), [panel, settings]);
  useEffect(() => {
    if (props.shown) panel.select(props.shown.id);
  }, [panel, props.shown]);

  const mission = ui.selected === null ? undefined : missions.missions.find((entry) => entry.id === ui.selected);
  const assistantName = settings.assistantName;
  const runningCount = missions.missions.filter((entry) => missions.running.has(entry.id)).length;
  const delivered = missions.missions.filter((entry) => entry.status === 'done').length;

  return (
    <section class="mc-layer" aria-label="Operator" tabIndex={-1} ref={box}>
      <div class="glass-plane mc-plane">
        <header class="mc-head">
          <div class="mc-eyebrow">OPERATOR · AI TEAM</div>
          <h2 class="mc-title">
            Say what you want. <em>The team builds it.</em>
          </h2>
          <p class="mc-line">
            {`One brief, five operators: ${assistantName} plans, the researcher and strategist prepare, the builder produces, the reviewer finalizes. Every step visible, every mission saved.`}
          </p>
          <button class="mc-close" aria-label="Close" onClick={props.onClose}>
            ✕
          </button>
        </header>
        <div class="mc-bar">
          <Counter value={runningCount} caption="RUNNING" lit={runningCount > 0} />
          <Counter value={delivered} caption="DELIVERED" />
          <Counter value={missions.missions.length} caption="MISSIONS" />
          <Counter value={5} caption="OPERATORS" lit />
          {mission && (
            <button class="mc-btn mc-new" onClick={() => panel.select(null)}>
              ＋ New mission
            </button>
          )}
        </div>
        <div class="mc-body">
          <div class="mc-main">
            {mission ? (
              <MissionDetail
                mission={mission}
                snapshot={missions}
                ui={ui}
                panel={panel}
                assistantName={assistantName}
                approvals={props.approvals}
                answerApproval={props.answerApproval}
              />
            ) : (
              <>
                <Composer ui={ui} panel={panel} coreReachable={coreReachable} />
                {missions.missions.length > 0 && <Board snapshot={missions} panel={panel} />}
              </>
            )}
          </div>
          <aside class="mc-side">
            {!mission && <TeamPanel assistantName={assistantName} />}
            <MissionList missions={missions.missions} running={missions.running} selected={ui.selected} panel={panel} />
          </aside>
        </div>
        <footer class="mc-foot">
          Missions run on the Core · read-only on your data · outbound only after approval
          {ui.notice && <span class="mc-notice">{ui.notice}</span>}
        </footer>
      </div>
    </section>
  );
}

function Counter({ value, caption, lit = false }: { value: number; caption: string; lit?: boolean }) {
  return (
    <div class="mc-counter">
      <div class={`mc-counter-value${lit ? ' lit' : ''}`}>{value}</div>
      <div class="mc-counter-caption">{caption}</div>
    </div>
  );
}

function StatusPill({ status }: { status: MissionStatus }) {
  return <span class={`mc-pill ${status}`}>{STATUS_WORDS[status]}</span>;
}

function Composer({ ui, panel, coreReachable }: { ui: MissionPanelState; panel: PanelModel; coreReachable: boolean }) {
  const onKey = (event: KeyboardEvent) => {
    if (event.key === 'Enter' && (event.metaKey || event.ctrlKey)) {
      event.preventDefault();
      void panel.launch();
    }
  };
  return (
    <section class="mc-section">
      <h3 class="mc-heading">New mission</h3>
      <textarea
        class="mc-brief"
        rows={4}
        disabled={!coreReachable}
        placeholder={
          coreReachable
            ? 'What should the team build, find, or write? Be specific: what, for whom, how many, in which format.'
            : 'Connect to the Core first'
        }
        value={ui.brief}
        onInput={(event) => panel.setBrief(event.currentTarget.value)}
        onKeyDown={onKey}
      />
      <div class="mc-row">
        <select class="mc-select" aria-label="Business" value={ui.business} onChange={(event) => panel.setBusiness(event.currentTarget.value)}>
          {BUSINESSES.map((business) => (
            <option key={business}>{business}</option>
          ))}
        </select>
        <span class="mc-hint">one business per mission · nothing goes out without your approval</span>
        <button
          class="mc-btn primary"
          disabled={!coreReachable || !ui.brief.trim() || ui.starting}
          onClick={() => void panel.launch()}
        >
          {ui.starting ? 'Starting…' : 'Launch mission'}
          <kbd>{commandKeyHint('Enter', currentPlatform())}</kbd>
        </button>
      </div>
      <div class="mc-chips">
        {QUICK_BRIEFS.map((quick) => (
          <button key={quick.label} class="mc-chip" onClick={() => panel.pickQuickBrief(quick)}>
            {quick.label}
            <small>{quick.business}</small>
          </button>
        ))}
      </div>
    </section>
  );
}

function Board({ snapshot, panel }: { snapshot: MissionsSnapshot; panel: PanelModel }) {
  return (
    <section class="mc-section">
      <h3 class="mc-heading">Overview · every mission and where it is</h3>
      <div class="mc-board">
        {snapshot.missions.map((mission) => (
          <BoardCard key={mission.id} mission={mission} running={snapshot.running.has(mission.id)} panel={panel} />
        ))}
      </div>
    </section>
  );
}

const BoardCard = memo(function BoardCard({ mission, running, panel }: { mission: Mission; running: boolean; panel: PanelModel }) {
  const words = wordCount(mission.deliverable);
  return (
    <button class="mc-card" onClick={() => panel.select(mission.id)}>
      <span class="mc-card-top">
        <b class="mc-card-title">{mission.title}</b>
        <StatusPill status={mission.status} />
      </span>
      <MiniGraph mission={mission} running={running} />
      <span class="mc-card-foot">
        <span>{mission.business.toUpperCase()}</span>
        <span>{formatTime(mission.created)}</span>
        {mission.deliverable && <span>{`${words} WORDS`}</span>}
      </span>
    </button>
  );
});

interface DetailProps {
  mission: Mission;
  snapshot: MissionsSnapshot;
  ui: MissionPanelState;
  panel: PanelModel;
  assistantName: string;
  approvals: WaitingApprovals;
  answerApproval: ApprovalProps['onAnswer'];
}

function MissionDetail({ mission, snapshot, ui, panel, assistantName, approvals, answerApproval }: DetailProps) {
  const running = snapshot.running.has(mission.id);
  const builderLive = snapshot.live.get(stepEntryKey(mission.id, 'builder')) ?? '';
  const canResume = !running && (mission.status === 'interrupted' || mission.status === 'failed');
  return (
    <>
      <div class="mc-detail-head">
        <div class="mc-detail-title">
          <b>{mission.title}</b>
          <div class="mc-detail-sub">
            {`${mission.business} · started ${formatTime(mission.created)}`}
            {mission.plan && ` · ${mission.plan.deliverable.slice(0, PLAN_DELIVERABLE_SHOWN)}`}
          </div>
        </div>
        <StatusPill status={mission.status} />
        {running && (
          <button class="mc-btn danger" onClick={() => void panel.stop(mission.id)}>
            ■ Stop
          </button>
        )}
        {canResume && (
          <button class="mc-btn" onClick={() => panel.resume(mission.id)}>
            ▶ {mission.status === 'interrupted' ? 'Resume' : 'Retry'}
          </button>
        )}
      </div>
      <ol class="mc-steps">
        {STEPS.map((step, index) => (
          <li key={step.phase} class={`mc-step ${stepState(mission, step.phase)}`}>
            <span class="mc-step-number">{index + 1}</span>
            {step.label}
          </li>
        ))}
      </ol>
      <StepApprovals
        mission={mission}
        snapshot={snapshot}
        approvals={approvals}
        assistantName={assistantName}
        answerApproval={answerApproval}
      />
      <section class="mc-section">
        <h3 class="mc-heading">Brief</h3>
        <div class="mc-pre">{mission.brief}</div>
      </section>
      <section class="mc-section">
        <div class="mc-heading-row">
          <h3 class="mc-heading">Team</h3>
          <div class="mc-switch" role="group" aria-label="View">
            <button aria-pressed={ui.viewMode === 'canvas'} onClick={() => panel.setViewMode('canvas')}>
              CANVAS
            </button>
            <button aria-pressed={ui.viewMode === 'list'} onClick={() => panel.setViewMode('list')}>
              LIST
            </button>
          </div>
        </div>
        {ui.viewMode === 'canvas' ? (
          <>
            <MissionCanvas
              mission={mission}
              snapshot={snapshot}
              approvals={approvals}
              assistantName={assistantName}
              openItem={ui.openItem}
              onToggle={panel.toggleItem}
            />
            {isNode(ui.openItem) && (
              <NodeDetail mission={mission} snapshot={snapshot} id={ui.openItem} assistantName={assistantName} panel={panel} />
            )}
          </>
        ) : (
          <RoleCards mission={mission} snapshot={snapshot} openItem={ui.openItem} assistantName={assistantName} panel={panel} />
        )}
      </section>
      {mission.error && (
        <div class={`mc-error${mission.status === 'interrupted' ? ' paused' : ''}`}>
          <b>{mission.status === 'interrupted' ? 'Paused' : 'Mission failed'}</b>
          <div>{mission.error}</div>
        </div>
      )}
      {(mission.deliverable || builderLive) && (
        <Deliverable deliverable={mission.deliverable} live={builderLive} panel={panel} />
      )}
      {mission.summary && (
        <section class="mc-section">
          <h3 class="mc-heading">{`${assistantName}'s summary`}</h3>
          <div class="mc-pre">{mission.summary}</div>
        </section>
      )}
      {mission.status === 'done' && <Revision ui={ui} panel={panel} />}
      <Log entries={mission.log} />
    </>
  );
}

const isNode = (item: string | null): item is NodeId => NODES.some((node) => node.id === item);

/** Each step of the mission whose run waits for an answer: who asks, what, and the buttons; near
 * the top, where it is seen without scrolling, while its node says it waits. */
function StepApprovals({ mission, snapshot, approvals, assistantName, answerApproval }: Omit<DetailProps, 'ui' | 'panel'>) {
  return NODES.map((node) => {
    const approval = stepApproval(mission.id, snapshot, approvals, node.id);
    if (!approval) return null;
    return (
      <div key={node.id} class="mc-approval" role="group" aria-label={`${node.label} approval`}>
        <div class="mc-detail-bar">
          <b>{personOf(node.id, assistantName)}</b>
          <span>{node.label}</span>
          <span class="mc-detail-state">{WAITING_FOR_APPROVAL}</span>
        </div>
        <div class="mc-pre">{approval.description}</div>
        <ApprovalButtons approval={approval} onAnswer={answerApproval} denyLabel="Deny" />
      </div>
    );
  });
}

function NodeDetail({ mission, snapshot, id, assistantName, panel }: { mission: Mission; snapshot: MissionsSnapshot; id: NodeId; assistantName: string; panel: PanelModel }) {
  const texts = nodeTexts(mission, snapshot, id);
  const { label } = nodeById(id);
  const shown =
    texts.live ||
    texts.result ||
    (texts.state === 'skipped' ? 'The orchestrator decided this role was not needed for this brief.' : 'Nothing yet.');
  return (
    <div class="mc-node-detail">
      <div class="mc-detail-bar">
        <b>{personOf(id, assistantName)}</b>
        <span>{label}</span>
        <span class="mc-detail-state">{texts.state.toUpperCase()}</span>
        {texts.result && (
          <button class="mc-btn small" onClick={() => void panel.copy(texts.result)}>
            Copy
          </button>
        )}
        <button class="mc-btn small" aria-label="Close detail" onClick={panel.closeItem}>
          ✕
        </button>
      </div>
      {texts.task && (
        <div class="mc-task">
          <b>{id === 'plan' ? 'BRIEF' : 'TASK'}</b>
          <div class="mc-pre">{texts.task}</div>
        </div>
      )}
      <GrowingText class="mc-pre" text={shown} />
    </div>
  );
}

function RoleCards({ mission, snapshot, openItem, assistantName, panel }: { mission: Mission; snapshot: MissionsSnapshot; openItem: string | null; assistantName: string; panel: PanelModel }) {
  return (
    <div class="mc-roles">
      {OPERATORS.map((operator) => {
        const texts = roleCardTexts(mission, snapshot, operator.id, operator.job);
        return (
          <RoleCard
            key={operator.id}
            role={operator.id}
            person={personOf(operator.id, assistantName)}
            name={operator.name}
            state={texts.state}
            task={texts.task}
            text={texts.text}
            excerpt={texts.excerpt}
            open={openItem === operator.id}
            onToggle={panel.toggleItem}
          />
        );
      })}
    </div>
  );
}

const ROLE_STATE_WORDS = { working: 'WORKING', done: 'DONE', skipped: 'NOT NEEDED', failed: 'FAILED', idle: 'IDLE' } as const;

interface RoleCardProps {
  role: OperatorRole;
  person: string;
  name: string;
  state: keyof typeof ROLE_STATE_WORDS;
  task: string | null;
  text: string;
  excerpt: string;
  open: boolean;
  onToggle(role: OperatorRole): void;
}

const RoleCard = memo(function RoleCard({ role, person, name, state, task, text, excerpt, open, onToggle }: RoleCardProps) {
  return (
    <button class={`mc-role ${state}${open ? ' open' : ''}`} aria-expanded={open} onClick={() => onToggle(role)}>
      <span class="mc-role-head">
        <span class="mc-light" />
        <b>{person}</b>
        <span class="mc-role-name">{name.toUpperCase()}</span>
        <span class="mc-role-state">{ROLE_STATE_WORDS[state]}</span>
      </span>
      {open ? (
        <>
          {task && (
            <span class="mc-task">
              <b>TASK</b>
              <span class="mc-pre">{task}</span>
            </span>
          )}
          <span class="mc-pre">{text}</span>
        </>
      ) : (
        <span class="mc-role-excerpt">{excerpt}</span>
      )}
    </button>
  );
});

const Deliverable = memo(function Deliverable({ deliverable, live, panel }: { deliverable: string; live: string; panel: PanelModel }) {
  return (
    <section class="mc-section">
      <div class="mc-heading-row">
        <h3 class="mc-heading">Deliverable</h3>
        {deliverable ? (
          <button class="mc-btn small" onClick={() => void panel.copy(deliverable)}>
            Copy
          </button>
        ) : (
          <span class="mc-building">Building…</span>
        )}
      </div>
      <GrowingText class="mc-pre mc-deliverable" text={deliverable || live} />
    </section>
  );
});

/** A text that grows while a step streams, in blocks of lines: a piece that comes in lays out and
 * compares the last block again, not everything streamed before it. */
function GrowingText({ class: className, text }: { class: string; text: string }) {
  const cut = useRef<TextBlocks | undefined>(undefined);
  cut.current = textBlocks(text, cut.current);
  return (
    <div class={className}>
      {cut.current.blocks.map((block, index) => (
        <div key={index}>{block}</div>
      ))}
    </div>
  );
}

function Revision({ ui, panel }: { ui: MissionPanelState; panel: PanelModel }) {
  return (
    <div class="mc-row mc-revision">
      <input
        class="mc-input"
        placeholder="Ask for a revision — e.g. shorter, more Dutch, add prices…"
        value={ui.revision}
        onInput={(event) => panel.setRevision(event.currentTarget.value)}
        onKeyDown={(event) => event.key === 'Enter' && panel.revise()}
      />
      <button class="mc-btn primary" disabled={!ui.revision.trim()} onClick={panel.revise}>
        Revise
      </button>
    </div>
  );
}

const capitalWords = (text: string) => text.replace(/(^|\s)(\S)/g, (_, space: string, letter: string) => space + letter.toUpperCase());

const Log = memo(function Log({ entries }: { entries: readonly LogEntry[] }) {
  return (
    <section class="mc-section">
      <h3 class="mc-heading">Log</h3>
      <div class="mc-log">
        {entries.slice(-LOG_SHOWN).map((entry, index) => (
          <div class="mc-log-line" key={index}>
            <span class="mc-log-time">{entry.t.slice(11, 19)}</span>
            <b>{capitalWords(entry.who)}</b>
            <span>{entry.text}</span>
          </div>
        ))}
      </div>
    </section>
  );
});

function TeamPanel({ assistantName }: { assistantName: string }) {
  return (
    <div class="mc-side-panel">
      <h3 class="mc-heading">Your operator team</h3>
      {OPERATORS.map((operator) => (
        <div class="mc-team-row" key={operator.id}>
          <span class="mc-light" />
          <b>{operator.id === 'orchestrator' ? assistantName : operator.name}</b>
          <small>{`${operator.job.slice(0, JOB_SHOWN)}…`}</small>
        </div>
      ))}
    </div>
  );
}

interface MissionListProps {
  missions: MissionsSnapshot['missions'];
  running: MissionsSnapshot['running'];
  selected: string | null;
  panel: PanelModel;
}

// Text streaming in changes neither the list nor the log, so neither renders again for it.
const MissionList = memo(function MissionList({ missions, running, selected, panel }: MissionListProps) {
  return (
    <div class="mc-side-panel">
      <h3 class="mc-heading">{`Missions · ${missions.length}`}</h3>
      {missions.length === 0 ? (
        <p class="mc-empty">No missions yet. Describe what you want built and launch the team.</p>
      ) : (
        <div class="mc-list">
          {missions.map((mission) => {
            const isRunning = running.has(mission.id);
            return (
              <div key={mission.id} class={`mc-list-row${mission.id === selected ? ' selected' : ''}`}>
                <button class="mc-list-pick" onClick={() => panel.select(mission.id)}>
                  <span class={`mc-status-light ${mission.status}`} />
                  <span class="mc-list-text">
                    <span class="mc-list-title">{mission.title}</span>
                    <small>{`${mission.business} · ${formatTime(mission.created)}`}</small>
                  </span>
                  <span class="mc-list-status">{STATUS_WORDS[mission.status].replace(' ✓', '')}</span>
                </button>
                {!isRunning && (
                  <button class="mc-delete" aria-label={`Delete ${mission.title}`} onClick={() => void panel.remove(mission.id, mission.title)}>
                    ×
                  </button>
                )}
              </div>
            );
          })}
        </div>
      )}
    </div>
  );
});
