import { lazy, type ComponentType } from "react";

/** A component whose code is a file of its own, loaded when first shown or when preloaded. */
export interface Chunk<P> {
  Component: ComponentType<P>;
  /** Loads the code now (once), so that the component shows at once when it is first drawn. */
  preload: () => Promise<void>;
}

/**
 * `load`'s component as a chunk of its own: the page's first start does not read its code.
 * Until it is loaded, drawing it waits (the nearest Suspense shows its fallback); once loaded,
 * by `preload` or by a first drawing, it draws at once like any other component.
 */
export function chunk<P extends object>(load: () => Promise<ComponentType<P>>): Chunk<P> {
  let loaded: { default: ComponentType<P> } | null = null;
  let loading: Promise<{ default: ComponentType<P> }> | null = null;
  const start = () =>
    (loading ??= load().then(
      (component) => (loaded = { default: component }),
      (failure: unknown) => {
        // A later drawing tries again.
        loading = null;
        throw failure;
      },
    ));
  // What is loaded already is handed over at once, so the first drawing after a preload does not wait.
  const Component = lazy(() => (loaded !== null ? (settledWith(loaded) as Promise<{ default: ComponentType<P> }>) : start()));
  return { Component, preload: () => start().then(() => undefined) };
}

/** A thenable that hands its value to `then` at once, within the call. */
function settledWith<T>(value: T): PromiseLike<T> {
  return {
    then<A = T, B = never>(onDone?: ((v: T) => A | PromiseLike<A>) | null): PromiseLike<A | B> {
      return settledWith(onDone ? (onDone(value) as A) : (value as unknown as A));
    },
  };
}
