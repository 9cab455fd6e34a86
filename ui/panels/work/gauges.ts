// The three ring gauges: the number in the ring, and how much of the ring is filled.

export interface Gauge {
  caption: string;
  value: number;
  /** Percent of the ring. */
  fill: number;
}

export function gauges(day: { completedToday: number; successRate: number }, awaiting: number): Gauge[] {
  return [
    { caption: 'RUNS TODAY', value: day.completedToday, fill: Math.min(100, day.completedToday * 12 + 2) },
    { caption: 'SUCCESS %', value: day.successRate, fill: day.successRate },
    { caption: 'AWAITING', value: awaiting, fill: Math.min(100, awaiting * 25 + 3) },
  ];
}
