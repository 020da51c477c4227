import { act, renderHook } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { flush, settle } from "../test/act";
import { deferred } from "../test/fakeShell";
import { useOneAtATime } from "./useOneAtATime";

describe("useOneAtATime", () => {
  it("starts nothing while an action runs, names the one that runs, and follows it with done", async () => {
    const { result } = renderHook(() => useOneAtATime<"save" | "send">());
    const held = deferred<number>();
    const second = vi.fn(() => Promise.resolve(2));
    const done = vi.fn();
    let started: boolean[] = [];
    act(() => {
      started = [result.current.run(() => held.promise, { name: "send", done }), result.current.run(second, { name: "save" })];
    });
    expect(started).toEqual([true, false]);
    expect(second).not.toHaveBeenCalled();
    expect(result.current).toMatchObject({ busy: true, running: "send" });
    await settle(() => held.resolve(1));
    expect(done).toHaveBeenCalledWith(1);
    expect(result.current).toMatchObject({ busy: false, running: null });
    act(() => void result.current.run(second));
    expect(second).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["rejects", () => Promise.reject(new Error("refused"))],
    [
      "throws before its promise",
      (): Promise<never> => {
        throw new Error("refused");
      },
    ],
  ])("an action that %s is followed by failed, and the next may start", async (_, action) => {
    const { result } = renderHook(() => useOneAtATime());
    const failed = vi.fn();
    act(() => void result.current.run(action, { failed }));
    await flush();
    expect(failed).toHaveBeenCalledWith(new Error("refused"));
    expect(result.current.busy).toBe(false);
    let again = false;
    act(() => {
      again = result.current.run(() => Promise.resolve());
    });
    expect(again).toBe(true);
  });

  it("calls neither done nor failed once the component has left", async () => {
    const { result, unmount } = renderHook(() => useOneAtATime());
    const good = deferred();
    const bad = deferred();
    const after = { done: vi.fn(), failed: vi.fn() };
    act(() => void result.current.run(() => good.promise, after));
    unmount();
    await settle(() => good.resolve(1));
    const again = renderHook(() => useOneAtATime());
    act(() => void again.result.current.run(() => bad.promise, after));
    again.unmount();
    await settle(() => bad.reject(new Error("late")));
    expect(after.done).not.toHaveBeenCalled();
    expect(after.failed).not.toHaveBeenCalled();
  });
});
