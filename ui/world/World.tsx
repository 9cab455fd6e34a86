// The living backdrop of the main screen. Mount it once as the bottom layer; its props may change
// on every render without rebuilding anything, except a change in the sequence of team ids.
import { useEffect, useLayoutEffect, useRef } from 'preact/hooks';
import type { KestoState } from '../conversation/types';
import { sampleLevel as sharedLevel } from '../voice/level';
import type { Specialist } from './catalog';
import type { WorldInputs } from './scene';
import { mountWorld, type MountedWorld } from './worldLifecycle';
import { idSequenceKey } from './worldMotion';
import './world.css';

export interface WorldProps {
  /** Colours, motion and pulse of the assistant's orb. */
  kestoState: KestoState;
  /** Named in the world's text alternative: "{name} is listening". */
  assistantName: string;
  /** The team list; only a change in its id sequence rebuilds the world. */
  team: readonly Specialist[];
  /** `activeSpecialists`: lit lines, brighter orbs, highlighted labels. */
  active: ReadonlySet<string>;
  /** The open specialist counts as active too. */
  openSpecialist?: string;
  /** False (simple view) fades the labels out and makes them unclickable. */
  detailed: boolean;
  /** Quick click on an orb or its label: its id; on empty space: undefined. */
  onFocus(id: string | undefined): void;
  /** Called once, when a built world has drawn its first frame. */
  onFirstFrame?(): void;
  /** Voice level 0…1, called once per frame; the shared level meter unless given. */
  sampleLevel?: () => number;
}

const toInputs = (props: WorldProps): WorldInputs => ({
  state: props.kestoState,
  active: props.active,
  openSpecialist: props.openSpecialist,
  detailed: props.detailed,
  onFocus: props.onFocus,
  sampleLevel: props.sampleLevel ?? sharedLevel,
  onFirstFrame: props.onFirstFrame,
});

export function World(props: WorldProps) {
  const container = useRef<HTMLDivElement>(null);
  const inputs = useRef(toInputs(props));
  inputs.current = toInputs(props);
  const team = useRef(props.team);
  team.current = props.team;
  const idKey = idSequenceKey(props.team);
  const builtKey = useRef(idKey);
  const world = useRef<MountedWorld>();

  // Built before the screen's first paint rather than after it: the first world frame then comes
  // with that paint instead of a frame later.
  useLayoutEffect(() => {
    const mounted = mountWorld(container.current!, () => team.current, inputs);
    world.current = mounted;
    return () => mounted.unmount();
  }, []);

  // What the world shows changed; an idling world returns to full pace at once.
  const { kestoState, active, openSpecialist, detailed } = props;
  useEffect(() => world.current?.wake(), [kestoState, active, openSpecialist, detailed]);

  useEffect(() => {
    if (builtKey.current === idKey) return;
    builtKey.current = idKey;
    world.current?.rebuild();
  }, [idKey]);

  // The canvas and its labels are pictures; what they show is said once in words beside them.
  return (
    <>
      <div class="world" ref={container} aria-hidden="true" />
      <div class="world-state" role="img" aria-label={`${props.assistantName} is ${props.kestoState}`} />
    </>
  );
}
