import type { RiverItem } from './river';

interface RiverProps {
  items: readonly RiverItem[];
  /** "No runs yet today — …" above the items, when today has no runs. */
  emptyLine: string | null;
}

/** The living line: today's runs, now and what comes next, each at its height on the river. */
export function River({ items, emptyLine }: RiverProps) {
  return (
    <div class="work-river">
      {emptyLine && <p class="river-empty work-solid">{emptyLine}</p>}
      <div class="river-track">
        <svg class="river-line" aria-hidden="true">
          <line class="base" x1="5" y1="0" x2="5" y2="100%" />
          <line class="dash" x1="5" y1="0" x2="5" y2="100%" />
        </svg>
        {items.map((item) => (
          <div key={item.key} class={`river-item ${item.kind}${item.failed ? ' failed' : ''}`} style={{ top: `${item.top}%` }}>
            <span class="river-time work-solid">{item.time}</span>
            <i class="river-dot work-solid" />
            <article class="river-card work-solid" style={{ animationDelay: `${item.delay}s` }}>
              <div class="river-card-head">
                <b>{item.title}</b>
                <span class="river-status">{item.status}</span>
              </div>
              <p>{item.sub}</p>
            </article>
          </div>
        ))}
      </div>
    </div>
  );
}
