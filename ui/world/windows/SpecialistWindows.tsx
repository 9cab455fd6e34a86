// The open specialist's arrangement of windows. A window is known by its slot and the
// specialist's id: another specialist gets new windows, a redraw keeps the dragged ones.
import type { ComponentChildren } from 'preact';
import { useEffect, useState } from 'preact/hooks';
import type { WaitingApprovals } from '../../conversation/approvals';
import type { ApprovalChoice, Automation, BridgeState, ChatMessage } from '../../conversation/types';
import type { StackingCounter } from '../../foundation/stacking';
import { briefingPlainText } from '../../services/records';
import { teamSize, type Specialist, type SpecialistSwitches } from '../catalog';
import { addressedTo, CUSTOM_PROMPTS } from '../catalogTexts';
import {
  About,
  ActivityFeed,
  ApprovalCell,
  AutomationRow,
  AwaitingYou,
  Cell,
  Dim,
  QuickActions,
  Rows,
  Section,
  Sparkline,
  TileGrid,
} from './blocks';
import { arrangement, fitToScreen, windowColour, type ScreenSize, type WindowFrame } from './geometry';
import { FloatingWindow } from './FloatingWindow';
import { calendarRows, mailSections, plumoraConnected, revenueRows, systemRows, teamRows } from './rows';
import { SpecialistChat } from './SpecialistChat';
import { briefingAutomation, figureTiles, NO_STATE, type Tile } from './tiles';
import './windows.css';

/** What the windows show, from the conversation and the view state. */
export interface SpecialistWindowsData {
  team: readonly Specialist[];
  state: BridgeState | null;
  automations: readonly Automation[];
  /** Approvals waiting here, oldest first. */
  approvals: WaitingApprovals;
  activeSpecialists: ReadonlySet<string>;
  appConfig: SpecialistSwitches | null;
  /** Approvals waiting here plus the Bridge's approvals. */
  awaiting: number;
  history: readonly ChatMessage[];
  liveReply: string;
  assistantName: string;
  connected: boolean;
  /** The specialist chat's input. */
  draft: string;
}

/** What the windows can do; the main screen carries it out. */
export interface SpecialistWindowsActions {
  closeAll(): void;
  /** An empty prompt opens the add-source form; any other opens the chat layer and sends it. */
  quickAction(prompt: string): void;
  /** Sends without opening the chat layer. */
  send(text: string): void;
  answerApproval(id: string, choice: ApprovalChoice): void;
  runAutomation(automation: Automation): void;
  /** Pauses an enabled automation, resumes a paused one. */
  switchAutomation(automation: Automation): void;
  setDraft(text: string): void;
  openAddSource(): void;
}

export interface SpecialistWindowsProps {
  specialist: Specialist;
  data: SpecialistWindowsData;
  actions: SpecialistWindowsActions;
  stacking: StackingCounter;
  formatTime(text: string): string;
}

const screenSize = (): ScreenSize => ({ width: window.innerWidth, height: window.innerHeight });

/** The application window's inner size, followed while the windows are open. */
function useScreenSize(): ScreenSize {
  const [size, setSize] = useState(screenSize);
  useEffect(() => {
    const onResize = () => setSize(screenSize());
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);
  return size;
}

const PLUMORA_PLACEHOLDERS: readonly Tile[] = [
  { label: 'Users', value: '—', detail: 'growth per day' },
  { label: 'Content', value: '—', detail: 'posts & uploads' },
  { label: 'CCBill', value: '—', detail: 'revenue status' },
  { label: 'Server', value: '—', detail: 'errors & uptime' },
];

export function SpecialistWindows(props: SpecialistWindowsProps) {
  const { specialist, stacking } = props;
  const size = useScreenSize();
  const colour = windowColour(specialist);
  return (
    <div class="fwin-layer">
      {fitToScreen(arrangement(specialist, size), size).map((frame) => (
        <FloatingWindow
          key={`${specialist.id}:${frame.slot}`}
          {...frame}
          screen={size}
          colour={colour}
          stacking={stacking}
          onClose={props.actions.closeAll}
          bodyClass={frame.slot === 'chat' ? 'fw-chat' : undefined}
        >
          <WindowContent frame={frame} {...props} />
        </FloatingWindow>
      ))}
    </div>
  );
}

function WindowContent({ frame, specialist, data, actions, formatTime }: SpecialistWindowsProps & { frame: WindowFrame }) {
  const { id } = specialist;
  const { automations, approvals } = data;
  const state = data.state ?? NO_STATE;
  const tiles = () =>
    figureTiles(id, {
      state,
      automations,
      awaiting: data.awaiting,
      working: data.activeSpecialists.size,
      teamSize: teamSize(data.team, data.appConfig ?? undefined),
      formatTime,
    });
  const awaiting = <AwaitingYou approvals={approvals} onAnswer={actions.answerApproval} />;
  const feed = <ActivityFeed state={state} />;
  const quick = <QuickActions id={id} onAction={actions.quickAction} />;
  const automationRow = (automation: Automation) => (
    <AutomationRow
      key={automation.id}
      automation={automation}
      formatTime={formatTime}
      onRun={actions.runAutomation}
      onSwitch={actions.switchAutomation}
    />
  );

  const content: Record<WindowFrame['slot'], () => ComponentChildren> = {
    chat: () => (
      <SpecialistChat
        specialist={specialist}
        history={data.history}
        liveReply={data.liveReply}
        assistantName={data.assistantName}
        connected={data.connected}
        draft={data.draft}
        onDraft={actions.setDraft}
        onSend={(text) => actions.send(addressedTo(specialist.name, text))}
      />
    ),
    mission: () => (
      <>
        <Cell class="fw-dim fw-desc">{specialist.desc}</Cell>
        <Section>Quick actions</Section>
        <div class="fw-prompts">
          {CUSTOM_PROMPTS.map((prompt) => (
            <button
              type="button"
              class="fw-prompt"
              key={prompt.label}
              onClick={() => actions.quickAction(addressedTo(specialist.name, prompt.prompt))}
            >
              {prompt.label}
            </button>
          ))}
        </div>
      </>
    ),
    activity: () => (
      <>
        {awaiting}
        {feed}
      </>
    ),
    overview: () => {
      const trend = state.trend.map((point) => point.eur ?? 0);
      return (
        <>
          <TileGrid tiles={tiles()} />
          {trend.length >= 2 && (
            <>
              <Section>Revenue per day · laatste {trend.length} dagen</Section>
              <Sparkline values={trend} colour={windowColour(specialist)} />
            </>
          )}
          <About id={id} />
        </>
      );
    },
    revenue: () => {
      const revenue = revenueRows(state);
      return (
        <>
          <Section>Today</Section>
          <Rows rows={revenue.today} />
          <Section>This month</Section>
          <Rows rows={revenue.month} />
          {awaiting}
        </>
      );
    },
    work: () => (
      <>
        <Section>Automations</Section>
        {automations.length > 0 ? automations.map(automationRow) : <Dim>No automations.</Dim>}
        <Section>Quick actions</Section>
        {quick}
      </>
    ),
    status: () => (
      <>
        <TileGrid tiles={tiles()} columns={id === 'ops-tandeo' ? 1 : 2} />
        <About id={id} />
      </>
    ),
    systems: () => <Rows rows={systemRows(state)} />,
    today: () => (
      <>
        {awaiting}
        <Section>Activity</Section>
        {feed}
        <Section>Quick actions</Section>
        {quick}
      </>
    ),
    plumora: () => (
      <>
        {plumoraConnected(state) ? (
          <TileGrid tiles={tiles()} />
        ) : (
          <Cell>
            <b>Plumora is not connected yet</b>
            <Dim>
              Add the Plumora database via Sources — {data.assistantName} creates a secure read-only role itself and gets
              to work right away.
            </Dim>
            <button type="button" class="btn fw-add-source" onClick={actions.openAddSource}>
              + Add source
            </button>
          </Cell>
        )}
        <About id={id} />
        <Section>Once connected you will see here</Section>
        <TileGrid tiles={PLUMORA_PLACEHOLDERS} />
      </>
    ),
    mailroom: () => {
      const sections = mailSections(state.mail);
      return (
        <>
          <TileGrid tiles={tiles()} />
          {sections.map((section, i) => (
            <div key={i}>
              <Section>{section.heading}</Section>
              {section.rows.length > 0 ? <Rows rows={section.rows} /> : <Dim>Nothing new.</Dim>}
            </div>
          ))}
          {sections.length === 0 && <Dim>No mail accounts connected yet.</Dim>}
          <About id={id} />
        </>
      );
    },
    calendar: () => {
      const rows = calendarRows(state);
      return rows.length > 0 ? <Rows rows={rows} /> : <Dim>Your calendar is empty — nothing is holding you back.</Dim>;
    },
    actions: () => {
      const briefing = id === 'ochtendbriefing' ? briefingAutomation(automations) : undefined;
      return (
        <>
          {id === 'communicatie' && <ApprovalCell approvals={approvals} onAnswer={actions.answerApproval} />}
          {briefing && automationRow(briefing)}
          {quick}
        </>
      );
    },
    team: () => (
      <>
        <TileGrid tiles={tiles()} columns={2} />
        <Rows rows={teamRows(data.team, data.activeSpecialists)} />
        <About id={id} />
      </>
    ),
    priorities: () => (
      <>
        {approvals.length > 0 ? awaiting : <Cell class="fw-dim">Nothing awaits your approval — clear runway.</Cell>}
        <Section>Signals</Section>
        {feed}
        <Section>Quick actions</Section>
        {quick}
      </>
    ),
    latest: () =>
      state.briefing ? (
        <>
          <Dim>delivered {formatTime(state.briefing.modified)}</Dim>
          <div class="fw-briefing">{briefingPlainText(state.briefing.text)}</div>
        </>
      ) : (
        <Dim>No briefing yet today — run it via the action on the right.</Dim>
      ),
  };
  return <>{content[frame.slot]()}</>;
}
