import { act, renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { ApiError } from "../ipc";
import { settle } from "../test/act";
import { deferred } from "../test/fakeShell";
import { useLoad, type Load, type LoadOptions } from "./useLoad";

type Value = { dishes: string[] };

const failure = (kind: string): ApiError => ({ kind, message: null, status: null, retryAfterSeconds: null }) as ApiError;

/** A hook whose every load waits for the test to answer it. */
function loader(options: LoadOptions = {}, first: unknown = "a") {
  const asked: ReturnType<typeof deferred<Value>>[] = [];
  const load = () => {
    const answer = deferred<Value>();
    asked.push(answer);
    return answer.promise;
  };
  const hook = renderHook(({ key }: { key: unknown }) => useLoad(load, [key], options), { initialProps: { key: first } });
  return { hook, asked, now: (): Load<Value> => hook.result.current };
}

type Loader = ReturnType<typeof loader>;
type Step = (l: Loader, kept: { value?: unknown }) => Promise<void> | void;
const answer = (index: number, value: Value) => (l: Loader) => settle(() => l.asked[index]!.resolve(value));
const fail = (index: number, kind: string) => (l: Loader) => settle(() => l.asked[index]!.reject(failure(kind)));
const reload = (l: Loader): void => {
  act(() => void l.now().reload());
};
const shows =
  (state: unknown): Step =>
  (l) =>
    expect(l.now().state).toEqual(state);
const ready = (dishes: string[], refreshing = false) => ({ kind: "ready", value: { dishes }, refreshing });
const keep: Step = (l, kept) => {
  kept.value = l.now().value;
};

describe("useLoad", () => {
  it.each<[string, LoadOptions, Step[]]>([
    [
      "a late answer of an older load is dropped",
      {},
      [reload, answer(1, { dishes: ["new"] }), answer(0, { dishes: ["old"] }), shows(ready(["new"]))],
    ],
    [
      "an answer with the same data keeps the value, one with new data replaces it",
      {},
      [
        answer(0, { dishes: ["a", "b"] }),
        keep,
        reload,
        answer(1, { dishes: ["a", "b"] }),
        (l, kept) => expect(l.now().value).toBe(kept.value),
        reload,
        answer(2, { dishes: ["a", "c"] }),
        (l, kept) => expect(l.now().value).not.toBe(kept.value),
        shows(ready(["a", "c"])),
      ],
    ],
    [
      "an error shows, a retry shows loading, and its answer is taken",
      {},
      [
        fail(0, "network"),
        shows({ kind: "error", error: failure("network") }),
        reload,
        shows({ kind: "loading" }),
        answer(1, { dishes: ["a"] }),
        shows(ready(["a"])),
      ],
    ],
    [
      "a reload keeps the value shown, marked as refreshing, until its answer",
      {},
      [
        answer(0, { dishes: ["a"] }),
        reload,
        shows(ready(["a"], true)),
        (l) => expect(l.now().busy).toBe(true),
        answer(1, { dishes: ["b"] }),
        shows(ready(["b"])),
      ],
    ],
    [
      "a failed reload shows its error in place of the value",
      {},
      [answer(0, { dishes: ["a"] }), reload, fail(1, "server"), shows({ kind: "error", error: failure("server") })],
    ],
    [
      "with keepOnError a failed reload keeps the value, no longer refreshing",
      { keepOnError: true },
      [answer(0, { dishes: ["a"] }), reload, fail(1, "server"), shows(ready(["a"]))],
    ],
    [
      "with oneAtATime a reload while a load runs starts nothing, and one after it does",
      { oneAtATime: true },
      [reload, (l) => expect(l.asked).toHaveLength(1), answer(0, { dishes: ["a"] }), reload, (l) => expect(l.asked).toHaveLength(2)],
    ],
    [
      "the failure of a dropped load shows nothing",
      {},
      [reload, answer(1, { dishes: ["b"] }), fail(0, "unauthorized"), shows(ready(["b"]))],
    ],
  ])("%s", async (_, options, steps) => {
    const l = loader(options);
    const kept = {};
    for (const step of steps) await step(l, kept);
  });

  it("gives every failure to onError, also that of a dropped load", async () => {
    const seen: unknown[] = [];
    const l = loader({ onError: (f) => (seen.push(f), failure("shown")) });
    reload(l);
    await fail(0, "unauthorized")(l);
    await fail(1, "network")(l);
    expect(seen).toEqual([failure("unauthorized"), failure("network")]);
    expect(l.now().state).toEqual({ kind: "error", error: failure("shown") });
  });

  it("loads again when a dependency changes, dropping the answer of the load before", async () => {
    const l = loader();
    await answer(0, { dishes: ["today"] })(l);
    l.hook.rerender({ key: "b" });
    expect(l.asked).toHaveLength(2);
    expect(l.now().state).toMatchObject({ kind: "ready", refreshing: true });
    l.hook.rerender({ key: "c" });
    await answer(2, { dishes: ["c"] })(l);
    await answer(1, { dishes: ["b"] })(l);
    expect(l.now().value).toEqual({ dishes: ["c"] });
    l.hook.rerender({ key: "c" });
    expect(l.asked).toHaveLength(3);
  });

  it("puts a value in place: a change only over a value shown, a value at once; a load under way still answers", async () => {
    const l = loader();
    act(() => l.now().set((v) => ({ dishes: [...v.dishes, "x"] })));
    expect(l.now().state).toEqual({ kind: "loading" });
    act(() => l.now().set({ dishes: ["put"] }));
    expect(l.now().state).toEqual({ kind: "ready", value: { dishes: ["put"] }, refreshing: true });
    await answer(0, { dishes: ["loaded"] })(l);
    act(() => l.now().set((v) => ({ dishes: [...v.dishes, "x"] })));
    expect(l.now().state).toEqual({ kind: "ready", value: { dishes: ["loaded", "x"] }, refreshing: false });
  });

  it("drops an answer that comes after the component left", async () => {
    const l = loader();
    const shown = l.now();
    l.hook.unmount();
    await answer(0, { dishes: ["late"] })(l);
    expect(l.hook.result.current).toBe(shown);
  });
});
