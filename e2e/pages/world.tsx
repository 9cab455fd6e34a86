// Test page: the world alone, with its props driven from the test through window.worldPage.
// "?team=N" pads the built-in team with custom specialists up to N members.
import { render } from 'preact';
import '../../ui/theme/theme.css';
import { BUILT_IN_SPECIALISTS, type Specialist } from '../../ui/world/catalog';
import { World, type WorldProps } from '../../ui/world/World';

const size = Number(new URLSearchParams(location.search).get('team') ?? BUILT_IN_SPECIALISTS.length);
const padding: Specialist[] = Array.from({ length: Math.max(0, size - BUILT_IN_SPECIALISTS.length) }, (_, i) => ({
  id: `custom-${i}`,
  name: `Custom ${i}`,
  desc: '',
  hue: 150 + 7 * i,
  custom: true,
}));

interface WorldPage {
  focusCalls: (string | null)[];
  level: number;
  levelCalls: number;
  props: Omit<WorldProps, 'onFocus' | 'sampleLevel'>;
  set(change: Partial<WorldPage['props']>): void;
  unmount(): void;
}

declare global {
  interface Window {
    worldPage: WorldPage;
  }
}

const root = document.getElementById('root')!;
const page: WorldPage = {
  focusCalls: [],
  level: 0,
  levelCalls: 0,
  props: {
    kestoState: 'idle',
    assistantName: 'Kesto',
    team: [...BUILT_IN_SPECIALISTS, ...padding],
    active: new Set(),
    detailed: true,
  },
  set(change) {
    page.props = { ...page.props, ...change };
    draw();
  },
  unmount() {
    render(null, root);
  },
};
window.worldPage = page;

function sampleLevel() {
  page.levelCalls += 1;
  return page.level;
}

function draw() {
  render(
    <World {...page.props} onFocus={(id) => page.focusCalls.push(id ?? null)} sampleLevel={sampleLevel} />,
    root,
  );
}
draw();
