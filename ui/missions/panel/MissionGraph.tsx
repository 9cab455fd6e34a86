// The six steps of a mission drawn as a graph: the full canvas of a selected mission and the mini
// graph of a board card. Nodes and edges take plain values, so a streamed piece re-renders only
// the node whose text changed.
import { memo } from '../../foundation/viewHooks';
import type { WaitingApprovals } from '../../conversation/approvals';
import type { MissionsSnapshot } from '../store';
import type { Mission } from '../vocabulary';
import {
  EDGES,
  edgePath,
  edgeState,
  NODE_HEIGHT,
  NODE_WIDTH,
  NODES,
  nodeState,
  nodeTexts,
  stepApproval,
  WAITING_FOR_APPROVAL,
  type GraphNode,
  type NodeId,
  type NodeState,
} from './missionGraph';

const box = (node: GraphNode) => ({
  left: `${node.x}%`,
  top: `${node.y}%`,
  width: `${NODE_WIDTH}%`,
  height: `${NODE_HEIGHT}%`,
});

function Edges({ states }: { states: Record<NodeId, NodeState> }) {
  return (
    <svg class="mg-edges" viewBox="0 0 100 100" preserveAspectRatio="none" aria-hidden="true">
      {EDGES.map(([from, to]) => (
        <path key={`${from}-${to}`} class={`mg-edge ${edgeState(states[from], states[to])}`} d={edgePath(from, to)} />
      ))}
    </svg>
  );
}

const statesOf = (mission: Mission, running: boolean) =>
  Object.fromEntries(NODES.map((node) => [node.id, nodeState(mission, running, node.id)])) as Record<NodeId, NodeState>;

/** The strip of a board card: boxes and edges coloured by state, no text. */
export const MiniGraph = memo(function MiniGraph({ mission, running }: { mission: Mission; running: boolean }) {
  const states = statesOf(mission, running);
  return (
    <div class="mini-graph">
      <Edges states={states} />
      {NODES.map((node) => (
        <span key={node.id} class={`mg-box ${states[node.id]}`} style={box(node)} />
      ))}
    </div>
  );
});

interface NodeCardProps {
  node: GraphNode;
  person: string;
  state: NodeState;
  body: string;
  foot: string;
  /** The step's run waits for the user's answer. */
  waiting: boolean;
  open: boolean;
  onToggle(id: NodeId): void;
}

const NodeCard = memo(function NodeCard({ node, person, state, body, foot, waiting, open, onToggle }: NodeCardProps) {
  return (
    <button
      class={`mc-node ${state}${waiting ? ' waiting' : ''}${open ? ' open' : ''}`}
      style={box(node)}
      onClick={() => onToggle(node.id)}
    >
      <span class="mc-node-head">
        <span class="mc-light" />
        <span class="mc-node-person">{person}</span>
      </span>
      <span class="mc-node-label">{node.label}</span>
      <span class="mc-node-body">{body}</span>
      <span class="mc-node-foot">{foot}</span>
    </button>
  );
});

export const personOf = (id: NodeId | 'orchestrator', assistantName: string) =>
  id === 'plan' || id === 'deliver' || id === 'orchestrator' ? assistantName : id.charAt(0).toUpperCase() + id.slice(1);

interface CanvasProps {
  mission: Mission;
  snapshot: MissionsSnapshot;
  approvals: WaitingApprovals;
  assistantName: string;
  openItem: string | null;
  onToggle(id: NodeId): void;
}

export function MissionCanvas({ mission, snapshot, approvals, assistantName, openItem, onToggle }: CanvasProps) {
  const running = snapshot.running.has(mission.id);
  return (
    <div class="mc-canvas">
      <Edges states={statesOf(mission, running)} />
      {NODES.map((node) => {
        const texts = nodeTexts(mission, snapshot, node.id);
        const waiting = stepApproval(mission.id, snapshot, approvals, node.id) !== undefined;
        return (
          <NodeCard
            key={node.id}
            node={node}
            person={personOf(node.id, assistantName)}
            state={texts.state}
            body={waiting ? WAITING_FOR_APPROVAL : texts.body}
            foot={texts.foot}
            waiting={waiting}
            open={openItem === node.id}
            onToggle={onToggle}
          />
        );
      })}
    </div>
  );
}
