// Values from the services arrive as untyped JSON; these read them without trusting their shape.

export type WireRecord = Record<string, unknown>;

export function asRecord(value: unknown): WireRecord {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as WireRecord) : {};
}

export function asList(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

/** A member shown to the user: missing gives empty text, and structured values stay readable
 * instead of turning into "[object Object]". */
export function textOf(value: unknown): string {
  if (typeof value === 'string') return value;
  if (value === undefined || value === null) return '';
  return typeof value === 'object' ? JSON.stringify(value) : String(value);
}
