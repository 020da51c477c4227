// The one way a screen loads a command's answer: a state that is loading, ready or
// failed; only the newest load's answer is taken (an older one, or one that comes
// after the screen left, is dropped); an answer that holds the same data as the
// value shown keeps that value, so nothing drawn from it is drawn again.

import { useCallback, useEffect, useLayoutEffect, useRef, useState, type DependencyList } from "react";
import { toApiError, type ApiError } from "../ipc";
import { keepSame } from "./sameData";

export type Loaded<T> =
  | { kind: "loading" }
  /** `refreshing`: a newer load runs; the value stays until its answer replaces it. */
  | { kind: "ready"; value: T; refreshing: boolean }
  | { kind: "error"; error: ApiError };

export interface LoadOptions {
  /**
   * Turns a failure into the error shown; given the session's handler, a lost
   * session ends the sign-in. It sees every failure, also one whose answer is dropped.
   */
  onError?: (failure: unknown) => ApiError;
  /** A failed reload leaves the value shown as it was instead of showing the error. */
  keepOnError?: boolean;
  /** A reload asked for while a load runs starts nothing, instead of taking its place. */
  oneAtATime?: boolean;
}

export interface Load<T> {
  state: Loaded<T>;
  /** The value shown, or null while there is none. */
  value: T | null;
  /** Whether a load runs. */
  busy: boolean;
  /**
   * Loads again (a refresh, or a retry after an error): a value shown stays
   * until the answer replaces it; an error gives way to loading. Resolves once
   * the answer is taken or dropped.
   */
  reload: () => Promise<void>;
  /**
   * Puts a value in place (what an edit answered): a value sets it at once, a
   * change applies to a value shown and to nothing else. A load already under
   * way still replaces it when it answers.
   */
  set: (next: T | ((value: T) => T)) => void;
}

/** `old` with `value` in place, `old` itself while the value holds the same data and `refreshing` stays. */
function withValue<T>(old: Loaded<T>, value: T, refreshing: boolean): Loaded<T> {
  if (old.kind !== "ready") return { kind: "ready", value, refreshing };
  const kept = keepSame(old.value, value);
  return kept === old.value && old.refreshing === refreshing ? old : { kind: "ready", value: kept, refreshing };
}

/** The state as a load starts: a value shown stays, marked as refreshing; an error gives way to loading. */
function starting<T>(s: Loaded<T>): Loaded<T> {
  if (s.kind === "ready") return s.refreshing ? s : { ...s, refreshing: true };
  return s.kind === "loading" ? s : { kind: "loading" };
}

function sameDeps(a: DependencyList, b: DependencyList): boolean {
  return a.length === b.length && a.every((value, i) => Object.is(value, b[i]));
}

/**
 * Loads `load`'s answer when the component appears and again whenever a value
 * in `deps` changes (as an effect's dependencies do); `reload` loads again on request.
 */
export function useLoad<T>(load: () => Promise<T>, deps: DependencyList, options: LoadOptions = {}): Load<T> {
  const [state, setState] = useState<Loaded<T>>({ kind: "loading" });
  const { onError = toApiError, keepOnError = false, oneAtATime = false } = options;
  const latest = useRef({ load, onError, keepOnError });
  useLayoutEffect(() => {
    latest.current = { load, onError, keepOnError };
  });
  // The number of the newest load; an answer of any other is dropped. The newest
  // load runs until `answered` reaches it.
  const newest = useRef(0);
  const answered = useRef(0);

  // A change of what is loaded shows at once, in the render that sees it; its effect loads.
  const [asked, setAsked] = useState(deps);
  if (!sameDeps(asked, deps)) {
    setAsked(deps);
    setState(starting);
  }

  const start = useCallback((): Promise<void> => {
    const started = ++newest.current;
    const { load: run, onError, keepOnError } = latest.current;
    // A load that throws before its promise counts as failed.
    return new Promise<T>((resolve) => resolve(run())).then(
      (value) => {
        if (started !== newest.current) return;
        answered.current = started;
        setState((s) => withValue(s, value, false));
      },
      (failure: unknown) => {
        const error = onError(failure);
        if (started !== newest.current) return;
        answered.current = started;
        setState((s) => (keepOnError && s.kind === "ready" ? (s.refreshing ? { ...s, refreshing: false } : s) : { kind: "error", error }));
      },
    );
  }, []);

  const reload = useCallback((): Promise<void> => {
    if (oneAtATime && answered.current !== newest.current) return Promise.resolve();
    setState(starting);
    return start();
  }, [start, oneAtATime]);

  useEffect(() => {
    const loads = newest;
    void start();
    // Leaving the screen, or a change of what is loaded, drops the answer under way.
    return () => {
      loads.current += 1;
    };
    // The dependencies are the caller's, as an effect's are.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [start, ...deps]);

  const set = useCallback((next: T | ((value: T) => T)) => {
    // A load under way (loading, or refreshing a value) still runs after the value is put.
    setState((s) => {
      if (s.kind === "ready") return withValue(s, typeof next === "function" ? (next as (value: T) => T)(s.value) : next, s.refreshing);
      return typeof next === "function" ? s : withValue(s, next, s.kind === "loading");
    });
  }, []);

  const value = state.kind === "ready" ? state.value : null;
  const busy = state.kind === "loading" || (state.kind === "ready" && state.refreshing);
  return { state, value, busy, reload, set };
}
