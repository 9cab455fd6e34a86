// Line icons on a 24 × 24 grid, stroked in the current text colour.
import type { ComponentChildren } from 'preact';

export type IconName = 'world' | 'team' | 'operator' | 'work' | 'sources' | 'knowledge' | 'inbox' | 'settings' | 'microphone';

const SHAPES: Record<IconName, ComponentChildren> = {
  world: (
    <>
      <circle cx="12" cy="12" r="5.2" />
      <ellipse cx="12" cy="12" rx="9.4" ry="3.6" />
    </>
  ),
  team: (
    <>
      <circle cx="12" cy="6.5" r="2.6" />
      <circle cx="5.5" cy="17" r="2.6" />
      <circle cx="18.5" cy="17" r="2.6" />
      <path d="M10.5 8.5 7 14.5M13.5 8.5 17 14.5M8.1 17h7.8" />
    </>
  ),
  operator: (
    <>
      <circle cx="12" cy="12" r="2.4" />
      <circle cx="12" cy="4.6" r="1.7" />
      <circle cx="19.4" cy="12" r="1.7" />
      <circle cx="12" cy="19.4" r="1.7" />
      <circle cx="4.6" cy="12" r="1.7" />
      <path d="M12 6.3v3.3M14.4 12h3.3M12 14.4v3.3M6.3 12h3.3" />
    </>
  ),
  work: (
    <>
      <path d="M4 7h16M4 12h10M4 17h13" />
      <circle cx="20" cy="12" r="1.4" fill="currentColor" />
      <circle cx="19.5" cy="17" r="1.4" fill="currentColor" />
    </>
  ),
  sources: (
    <>
      <path d="M9 4v5M15 4v5" />
      <path d="M6.5 9h11v3.2a5.5 5.5 0 0 1-11 0z" />
      <path d="M12 17.7V21" />
    </>
  ),
  knowledge: (
    <>
      <path d="M5 5.5A2.5 2.5 0 0 1 7.5 3H19v15.5H7.5A2.5 2.5 0 0 0 5 21z" />
      <path d="M5 18.5A2.5 2.5 0 0 1 7.5 16H19" />
    </>
  ),
  inbox: (
    <>
      <path d="M3.5 13.5 7 6h10l3.5 7.5V19h-17z" />
      <path d="M3.5 13.5H9a3 3 0 0 0 6 0h5.5" />
    </>
  ),
  settings: (
    <>
      <path d="M5 8h14M5 16h14" />
      <circle cx="10" cy="8" r="2" />
      <circle cx="15" cy="16" r="2" />
    </>
  ),
  microphone: (
    <>
      <rect x="9.2" y="3.5" width="5.6" height="10" rx="2.8" />
      <path d="M6 11.5a6 6 0 0 0 12 0M12 17.5V21" />
    </>
  ),
};

export function Icon({ name }: { name: IconName }) {
  return (
    <svg
      class="icon"
      viewBox="0 0 24 24"
      width="19"
      height="19"
      fill="none"
      stroke="currentColor"
      stroke-width="1.6"
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
    >
      {SHAPES[name]}
    </svg>
  );
}
