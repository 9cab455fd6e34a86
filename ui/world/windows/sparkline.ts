// The revenue trend as a small line with a fading fill and a dot on the latest day.

export type SparklineContext = Pick<
  CanvasRenderingContext2D,
  | 'clearRect'
  | 'beginPath'
  | 'moveTo'
  | 'lineTo'
  | 'closePath'
  | 'stroke'
  | 'fill'
  | 'arc'
  | 'createLinearGradient'
  | 'strokeStyle'
  | 'fillStyle'
  | 'lineWidth'
>;

/** Points of the line on a w × h surface; the latest value ends 12 px before the right edge. */
export function sparklinePoints(values: readonly number[], w: number, h: number): [number, number][] {
  const lo = Math.min(...values);
  const hi = Math.max(...values);
  const span = hi - lo || 1;
  const last = values.length - 1;
  return values.map((value, i) => [2 + (i / last) * (w - 14), h - 10 - ((value - lo) / span) * (h - 22)]);
}

/** Draws the trend in `colour` (#RRGGBB); fewer than two values leave the surface empty. */
export function drawSparkline(
  context: SparklineContext,
  values: readonly number[],
  colour: string,
  w: number,
  h: number,
): void {
  context.clearRect(0, 0, w, h);
  if (values.length < 2) return;
  const points = sparklinePoints(values, w, h);
  context.beginPath();
  points.forEach(([x, y], i) => (i === 0 ? context.moveTo(x, y) : context.lineTo(x, y)));
  context.strokeStyle = colour;
  context.lineWidth = 2.4;
  context.stroke();
  context.lineTo(w - 12, h);
  context.lineTo(2, h);
  context.closePath();
  const fade = context.createLinearGradient(0, 0, 0, h);
  fade.addColorStop(0, `${colour}33`);
  fade.addColorStop(1, 'transparent');
  context.fillStyle = fade;
  context.fill();
  context.beginPath();
  context.arc(w - 12, points[points.length - 1][1], 5, 0, 2 * Math.PI);
  context.fillStyle = colour;
  context.fill();
}
