// Whether two values read from the same answers (plain objects, arrays, strings, numbers,
// booleans, null) hold the same data, whatever their identity.

export function sameData(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  if (Array.isArray(a)) {
    const other = b as unknown[];
    return a.length === other.length && a.every((value, i) => sameData(value, other[i]));
  }
  const left = a as Record<string, unknown>;
  const right = b as Record<string, unknown>;
  const keys = Object.keys(left);
  if (keys.length !== Object.keys(right).length) return false;
  return keys.every((key) => Object.hasOwn(right, key) && sameData(left[key], right[key]));
}

/**
 * `next`, or `old` when it holds the same data: a state set from a fresh answer
 * keeps its identity while the answer says nothing new, so nothing drawn from it
 * is drawn again. For `setState((old) => keepSame(old, next))`.
 */
export function keepSame<T>(old: T, next: T): T {
  return sameData(old, next) ? old : next;
}
