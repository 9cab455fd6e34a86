import type { Gauge } from './gauges';

/** Three rings whose arcs grow from the top, clockwise, to their share when shown. */
export function Gauges({ gauges }: { gauges: readonly Gauge[] }) {
  return (
    <div class="work-gauges">
      {gauges.map((gauge) => (
        <figure key={gauge.caption} class="work-gauge work-solid">
          <div class="gauge-ring">
            <svg viewBox="0 0 60 60" aria-hidden="true">
              <circle class="track" cx="30" cy="30" r="25" />
              <circle
                class="arc"
                cx="30"
                cy="30"
                r="25"
                pathLength={100}
                transform="rotate(-90 30 30)"
                style={{ strokeDashoffset: 100 - gauge.fill }}
              />
            </svg>
            <b class="num">{gauge.value}</b>
          </div>
          <figcaption>{gauge.caption}</figcaption>
        </figure>
      ))}
    </div>
  );
}
