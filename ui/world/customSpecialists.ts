// The team list: the built-in catalog followed by the specialists the Bridge reports. The custom
// part is reloaded on demand and shrinks when the user removes one.
import { createStore } from '../foundation/store';
import { confirmDialog } from '../foundation/dialogs';
import { errorText } from '../foundation/errorText';
import type { CustomSpecialist } from '../services/records';
import { BUILT_IN_SPECIALISTS, type Specialist } from './catalog';
import { parseColour } from './colour';

export interface TeamDeps {
  fetchCustom(signal: AbortSignal): Promise<readonly CustomSpecialist[]>;
  deleteCustom(id: string, signal: AbortSignal): Promise<void>;
  /** The app's confirm dialog unless given. */
  confirm?: typeof confirmDialog;
  /** The panels' shared status line. */
  reportStatus(text: string): void;
}

export interface Team {
  snapshot(): readonly Specialist[];
  subscribe(listener: () => void): () => void;
  /** Replaces the custom part with the Bridge's list; a failure keeps the old list. */
  load(signal: AbortSignal): Promise<void>;
  /** Asks for confirmation, then deletes at the Bridge and drops the record. */
  remove(id: string, name: string, signal?: AbortSignal): Promise<void>;
}

const CUSTOM_HUE_START = 150;
const CUSTOM_HUE_STEP = 7;

export function toCustomSpecialists(entries: readonly CustomSpecialist[]): Specialist[] {
  return entries.map((entry, index) => {
    const palette = colourPair(entry.palette);
    return {
      id: entry.id,
      // Every orb and card needs a caption; the id is what the Bridge knows it by.
      name: entry.name || entry.id,
      desc: entry.desc,
      hue: CUSTOM_HUE_START + CUSTOM_HUE_STEP * index,
      custom: true,
      ...(palette && { palette }),
    };
  });
}

// The orb needs a lit and a shadow colour that can be read; anything else falls back to the hue
// (and the windows to their default colour), quietly.
function colourPair([lit, shadow]: readonly (string | undefined)[]): readonly [string, string] | undefined {
  return lit !== undefined && shadow !== undefined && parseColour(lit) && parseColour(shadow) ? [lit, shadow] : undefined;
}

export function createTeam(deps: TeamDeps): Team {
  const store = createStore<readonly Specialist[]>(BUILT_IN_SPECIALISTS);
  let latestLoad = 0;

  return {
    snapshot: store.snapshot,
    subscribe: store.subscribe,
    async load(signal) {
      const ticket = ++latestLoad;
      let entries: readonly CustomSpecialist[];
      try {
        entries = await deps.fetchCustom(signal);
      } catch {
        return;
      }
      // An answer overtaken by a newer request, or one nobody waits for, changes nothing.
      if (ticket !== latestLoad || signal.aborted) return;
      store.update(() => [...BUILT_IN_SPECIALISTS, ...toCustomSpecialists(entries)]);
    },
    async remove(id, name, signal = new AbortController().signal) {
      const confirm = deps.confirm ?? confirmDialog;
      const confirmed = await confirm(`Remove specialist '${name}'?`, {
        body: 'Its generated skill is deleted too.',
        ok: 'Remove',
        danger: true,
      });
      if (!confirmed) return;
      try {
        await deps.deleteCustom(id, signal);
      } catch (error) {
        deps.reportStatus(errorText(error));
        return;
      }
      store.update((team) => team.filter((specialist) => !(specialist.custom && specialist.id === id)));
    },
  };
}
