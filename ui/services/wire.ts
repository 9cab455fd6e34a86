// Values from the services arrive as untyped JSON. The readers below turn them into typed records
// where they enter, so that views can trust their types: a member of the wrong type counts as
// missing, a missing list reads as empty and a missing object as one without members.

export type WireRecord = Record<string, unknown>;

/** Turns any JSON value into a typed value; never throws. */
export type Reader<T> = (value: unknown) => T;

/** What a reader yields. */
export type Read<R extends Reader<unknown>> = ReturnType<R>;

export function asRecord(value: unknown): WireRecord {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as WireRecord) : {};
}

function asList(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

/** A member shown to the user: missing gives empty text, and structured values stay readable
 * instead of turning into "[object Object]". */
export function textOf(value: unknown): string {
  if (typeof value === 'string') return value;
  if (value === undefined || value === null) return '';
  return typeof value === 'object' ? JSON.stringify(value) : String(value);
}

/** A text; anything else reads as the empty text. */
export const text: Reader<string> = (value) => (typeof value === 'string' ? value : '');

/** A text, or undefined when there is none (so a list of texts drops it). */
export const maybeText: Reader<string | undefined> = (value) => (typeof value === 'string' ? value : undefined);

// Beyond this size a JSON number has lost its exactness, and as a figure on screen it would run
// out of its cell: such values are nonsense from a faulty service and count as missing.
const LARGEST = Number.MAX_SAFE_INTEGER;

/** A finite number of sensible size; anything else is missing. */
export const number: Reader<number | undefined> = (value) =>
  typeof value === 'number' && Math.abs(value) <= LARGEST ? value : undefined;

/** A whole number of things (0 or more); anything else is missing. */
export const count: Reader<number | undefined> = (value) =>
  Number.isSafeInteger(value) && (value as number) >= 0 ? (value as number) : undefined;

/** True only when the service said true. */
export const flag: Reader<boolean> = (value) => value === true;

/** True or false, or undefined when the service said neither. */
export const maybeFlag: Reader<boolean | undefined> = (value) => (typeof value === 'boolean' ? value : undefined);

/** One of a fixed set of words; anything else is missing. */
export function oneOf<const W extends string>(words: readonly W[]): Reader<W | undefined> {
  return (value) => words.find((word) => word === value);
}

/** The reader's value, or `fallback` where it reads as missing. */
export function withDefault<T>(read: Reader<T | undefined>, fallback: T): Reader<T> {
  return (value) => read(value) ?? fallback;
}

type Members = Record<string, Reader<unknown>>;

/** An object read member by member; anything that is not an object reads as one without
 * members, so every member takes its missing value. Members not named are left out. */
export function record<M extends Members>(members: M): Reader<{ readonly [K in keyof M]: ReturnType<M[K]> }> {
  const names = Object.keys(members) as Array<keyof M & string>;
  return (value) => {
    const wire = asRecord(value);
    const read = {} as { [K in keyof M]: ReturnType<M[K]> };
    for (const name of names) read[name] = members[name](wire[name]) as ReturnType<M[typeof name]>;
    return read;
  };
}

/** The record when the value is an object, else undefined: for an optional object, and for list
 * entries that are dropped when they are not objects (a null inside a list). */
export function maybe<T>(read: Reader<T>): Reader<T | undefined> {
  return (value) => (typeof value === 'object' && value !== null && !Array.isArray(value) ? read(value) : undefined);
}

/** The record when the value is an object with a non-empty `key`, else undefined: an entry that
 * requests address by its key is of no use without one, and an empty path segment could address
 * the whole collection. */
export function keyed<T extends object, K extends keyof T>(key: K, read: Reader<T>): Reader<T | undefined> {
  const readObject = maybe(read);
  return (value) => {
    const item = readObject(value);
    return item?.[key] ? item : undefined;
  };
}

/** The members as read, over every member the service sent: for records that go back to the
 * service whole, so that members this version does not know survive a load and a save. */
export function carrying<T extends object>(read: Reader<T>): Reader<T> {
  return (value) => ({ ...asRecord(value), ...read(value) });
}

/** A list; anything else reads as empty. Entries that read as undefined are dropped. */
export function listOf<T>(read: Reader<T | undefined>): Reader<readonly T[]> {
  return (value) => {
    const entries: T[] = [];
    for (const entry of asList(value)) {
      const item = read(entry);
      if (item !== undefined) entries.push(item);
    }
    return entries;
  };
}

/** An object used as a map from names to values; members whose value does not read are dropped. */
export function mapOf<T>(read: Reader<T | undefined>): Reader<Readonly<Record<string, T>>> {
  return (value) => {
    const entries = Object.entries(asRecord(value)).map(([name, member]) => [name, read(member)] as const);
    // fromEntries defines each member, so even a "__proto__" name stays an ordinary member.
    return Object.fromEntries(entries.filter((entry): entry is readonly [string, T] => entry[1] !== undefined));
  };
}
