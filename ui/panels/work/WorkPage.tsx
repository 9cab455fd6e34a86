import { useEffect, useMemo, useState } from 'preact/hooks';
import { useFocusEntry } from '../../foundation/focusEntry';
import { useSyncExternalStore } from '../../foundation/viewHooks';
import type { Conversation } from '../../conversation/controller';
import { awaitingCount } from '../../conversation/derived';
import type { StatusLine } from '../statusLine';
import { reportStatus } from '../statusLine';
import { createWorkActions, type WorkActionDeps, type WorkService } from './actions';
import { AutomationsBox } from './AutomationsBox';
import { workDay } from './day';
import { gauges } from './gauges';
import { Gauges } from './Gauges';
import { GoalsBox } from './GoalsBox';
import { loadWorkLists, type WorkLists, type WorkLoads } from './lists';
import { River } from './River';
import { riverItems } from './river';
import './work.css';

export interface WorkPageProps {
  conversation: Pick<Conversation, 'snapshot' | 'subscribe' | 'refreshState'>;
  service: WorkService & WorkLoads;
  confirm: WorkActionDeps['confirm'];
  prompt: WorkActionDeps['prompt'];
  statusLine: StatusLine;
  formatTime(text: string): string;
  timeZone: string;
  onClose(): void;
  /** Closes the tab and opens the chat prepared to ask for an automation. */
  onNewAutomation(): void;
}

const NO_LISTS: WorkLists = { runs: [], goals: [], failure: '' };

/** The runs and goals, loaded when the panel opens; null until both answers are in. */
function useWorkLists(loads: WorkLoads, apiKey: string): WorkLists | null {
  const [lists, setLists] = useState<WorkLists | null>(null);
  useEffect(() => {
    if (!apiKey) {
      setLists(NO_LISTS);
      return;
    }
    const abort = new AbortController();
    void loadWorkLists(loads, abort.signal).then((loaded) => {
      if (!abort.signal.aborted) setLists(loaded);
    });
    return () => abort.abort();
  }, [loads, apiKey]);
  return lists;
}

/** The work tab: today's river, the gauges, the goals and the automations over the whole window. */
export function WorkPage(props: WorkPageProps) {
  const { conversation, service, confirm, prompt, statusLine } = props;
  const state = useSyncExternalStore(conversation.subscribe, conversation.snapshot);
  const status = useSyncExternalStore(statusLine.subscribe, statusLine.snapshot);
  const lists = useWorkLists(service, state.settings.apiKey);
  const box = useFocusEntry<HTMLElement>();
  const actions = useMemo(
    () =>
      createWorkActions({
        service,
        confirm,
        prompt,
        report: (text) => reportStatus(statusLine, text),
        refreshState: conversation.refreshState,
        automations: () => conversation.snapshot().automations,
        assistantName: () => conversation.snapshot().settings.assistantName,
      }),
    [conversation, service, confirm, prompt, statusLine],
  );

  const { assistantName } = state.settings;
  const { automations } = state;
  const day = workDay(lists?.runs ?? [], automations, new Date());
  const items = riverItems({
    todaysRuns: day.todaysRuns,
    upcoming: day.upcoming,
    briefing: state.bridgeState?.briefing,
    today: day.today,
    assistantName,
    formatTime: props.formatTime,
  });

  // Only the plane itself closes the tab: clicks on anything drawn on it do not.
  const onPlaneClick = (event: MouseEvent) => {
    if (!(event.target instanceof Element) || !event.target.closest('.work-solid')) props.onClose();
  };

  return (
    <section class="work-panel" aria-label="Work" onClick={onPlaneClick} tabIndex={-1} ref={box}>
      <div class="mint-grid" />
      <div class="work-layout">
        <header class="work-head">
          <p class="work-eyebrow work-solid">WORK</p>
          <h2 class="work-solid">Everything {assistantName} did, is doing, and will do — one living line.</h2>
        </header>
        {lists ? (
          <>
            <Gauges gauges={gauges(day, awaitingCount(state))} />
            <River
              items={items}
              emptyLine={
                day.todaysRuns.length === 0 ? `No runs yet today — the river fills as ${assistantName} works.` : null
              }
            />
          </>
        ) : (
          <p class="work-wait work-solid" role="status">
            Loading runs and goals…
          </p>
        )}
        {/* The automations come with the state poll: their switches work while the lists still load. */}
        <div class="work-side">
          {lists && <GoalsBox goals={lists.goals} assistantName={assistantName} actions={actions} />}
          <AutomationsBox
            automations={automations}
            enabledCount={day.enabledCount}
            timeZone={props.timeZone}
            actions={actions}
            onNewAutomation={props.onNewAutomation}
          />
        </div>
        <footer class="work-foot">
          {lists && (
            <span class="work-solid">
              This week{' '}
              <b>
                {lists.runs.length} runs · {day.successRate}% succeeded
              </b>
            </span>
          )}
          {lists?.failure && (
            <span class="work-status work-solid" title={lists.failure}>
              {lists.failure}
            </span>
          )}
          {status && <span class="work-status work-solid">{status}</span>}
          <button type="button" class="work-all work-solid" onClick={() => void actions.pauseOrResumeAll()}>
            {day.enabledCount > 0 ? '⏸ PAUSE EVERYTHING' : '▶ RESUME EVERYTHING'}
          </button>
        </footer>
      </div>
    </section>
  );
}
