import { describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../test/fakeShell";
import {
  EVENTS,
  onConnectionStatus,
  onFocusOrder,
  onLiveRefresh,
  onLiveStatus,
  onNewOrders,
  onOrdersPage,
  onRing,
  onSessionExpired,
  onSoundOutput,
  onUpdateProgress,
  release,
  type Unlisten,
} from "./events";

type Subscribe = (cb: (payload?: unknown) => void) => Promise<Unlisten>;

describe("event listeners", () => {
  it("names the native events", () => {
    expect(EVENTS).toEqual({
      ordersPage: "orders:page",
      refresh: "live:refresh",
      sseStatus: "live:status",
      sessionExpired: "session:expired",
      connection: "connection:status",
      newOrders: "orders:new",
      ring: "alert:ring",
      soundOutput: "alert:sound",
      focusOrder: "orders:focus",
      updateProgress: "update://progress",
    });
  });

  it.each<[string, Subscribe, string]>([
    ["onOrdersPage", onOrdersPage, "orders:page"],
    ["onLiveRefresh", onLiveRefresh, "live:refresh"],
    ["onLiveStatus", onLiveStatus, "live:status"],
    ["onConnectionStatus", onConnectionStatus, "connection:status"],
    ["onNewOrders", onNewOrders, "orders:new"],
    ["onFocusOrder", onFocusOrder, "orders:focus"],
    ["onRing", onRing, "alert:ring"],
    ["onSoundOutput", onSoundOutput, "alert:sound"],
    ["onUpdateProgress", onUpdateProgress, "update://progress"],
    ["onSessionExpired", onSessionExpired, "session:expired"],
  ])("%s hands over the payload of %s until unsubscribed", async (_, subscribe, event) => {
    const shell = installFakeShell();
    const cb = vi.fn();
    const stop = await subscribe(cb);
    shell.emit(event, { n: 1 });
    shell.emit("some:other", { n: 2 });
    stop();
    shell.emit(event, { n: 3 });
    expect(cb.mock.calls).toEqual([[{ n: 1 }]]);
    expect(shell.listenerCount()).toBe(0);
  });

  it("rejects with an error record when there is no shell", async () => {
    await expect(onRing(() => {})).rejects.toMatchObject({ kind: "malformed" });
  });
});

describe("release", () => {
  it("ends a subscription released before its registration has settled", async () => {
    const shell = installFakeShell();
    const cb = vi.fn();
    release(onRing(cb)); // unmounted at once
    await Promise.resolve();
    await Promise.resolve();
    shell.emit("alert:ring", {});
    expect(cb).not.toHaveBeenCalled();
    expect(shell.listenerCount()).toBe(0);
  });

  it("ignores a registration that failed", async () => {
    const failed = Promise.reject(new Error("no shell"));
    expect(() => release(failed)).not.toThrow();
    await expect(failed).rejects.toThrow();
  });
});
