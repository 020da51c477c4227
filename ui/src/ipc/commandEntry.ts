// How one command of the contract is written: its argument keys, how the
// wrapper's parameters become their values, and the answer's type. Each area's
// file under ipc/ lists its commands with these; commands.ts joins the lists.

export interface CommandEntry<P extends readonly unknown[], R> {
  /** The argument keys, in order. */
  readonly args: readonly string[];
  /** The wrapper's parameters as the values of the keys, in the same order. */
  values(...params: P): readonly unknown[];
  /** Carries the answer's type only; never set. */
  readonly answer?: () => R;
}

type KeysOf<P extends readonly unknown[]> = { readonly [I in keyof P]: string };

/** A command whose parameters are its arguments, one per key; a parameter left out is sent as null. */
export function command<P extends readonly unknown[], R>(...args: KeysOf<Required<P>>): CommandEntry<P, R> {
  return { args, values: (...params) => args.map((_, i) => params[i] ?? null) };
}

/** A command whose parameters are turned into its arguments' values by `values`. */
export function encoded<P extends readonly unknown[], R>(
  args: readonly string[],
  values: (...params: P) => readonly unknown[],
): CommandEntry<P, R> {
  return { args, values };
}

// The byte buffers travel as plain arrays of numbers.
export const bytes = (buffer: ArrayLike<number>): number[] => Array.from(buffer);
