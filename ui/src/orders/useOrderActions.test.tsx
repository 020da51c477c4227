import { act } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { renderWithBoard, type Probe } from "../test/board";
import { apiFailure, deferred } from "../test/fakeShell";
import { makeOrder, ordersPage } from "../test/orders";
import { useOrderActions, type OrderActions } from "./useOrderActions";
import { advance, flush, settle } from "../test/act";
import { CHECK_FOR_MS, CHECK_PAUSE_MS } from "./actionOutcome";

const ORDER = makeOrder({ id: "a", status: "PENDING", updatedAt: "2026-05-01T10:00:00Z" });

function setup(answers: Record<string, unknown>) {
  const runner = {} as { current: OrderActions };
  function Runner() {
    runner.current = useOrderActions();
    return null;
  }
  // The native side announces the order as new only in its first page.
  let pages = 0;
  const rendered = renderWithBoard(<Runner />, {
    list_orders: () => ordersPage([ORDER], ++pages === 1 ? ["a"] : []),
    ...answers,
  });
  return { ...rendered, runner };
}

const statusOf = (probe: Probe, id: string) => probe.board.data.orders?.find((o) => o.id === id)?.status;

describe("useOrderActions", () => {
  it("sends one action at a time", async () => {
    const answer = deferred();
    const { shell, runner } = setup({ accept_order: () => answer.promise });
    await flush();
    let first!: Promise<boolean>;
    let second!: Promise<boolean>;
    act(() => {
      first = runner.current.act(ORDER, "accept");
      second = runner.current.act(ORDER, "accept");
    });
    expect(await second).toBe(false);
    expect(shell.calls("accept_order")).toEqual([{ orderId: "a" }]);
    expect(runner.current.busyId).toBe("a");
    await settle(() => answer.resolve({ ...ORDER, status: "CONFIRMED" }));
    expect(await first).toBe(true);
    expect(runner.current.busyId).toBeNull();
  });

  it("puts the answered order into the board, says so, and refreshes", async () => {
    const { shell, probe, runner } = setup({
      accept_order: { ...ORDER, status: "CONFIRMED", updatedAt: "2026-05-01T10:01:00Z" },
    });
    await flush();
    await act(() => runner.current.act(ORDER, "accept"));
    expect(statusOf(probe, "a")).toBe("CONFIRMED");
    expect(probe.board.newOrderIds).toEqual([]);
    expect(runner.current.feedback).toEqual({ orderId: "a", tone: "success", text: "Bajarildi: Qabul qilindi" });
    expect(shell.calls("list_orders")).toHaveLength(2);
  });

  it.each([
    ["reject", "reject_order", "Taom tugagan", { orderId: "a", reason: "Taom tugagan" }],
    ["cancel", "cancel_order", undefined, { orderId: "a", reason: "" }],
    ["ready", "mark_order_ready", undefined, { orderId: "a" }],
    ["handOver", "hand_over_order", undefined, { orderId: "a" }],
  ] as const)("%s sends %s", async (kind, command, reason, args) => {
    const { shell, runner } = setup({ [command]: { ...ORDER, status: "CANCELLED" } });
    await flush();
    await act(() => runner.current.act(ORDER, kind, reason));
    expect(shell.calls(command)).toEqual([args]);
  });

  it.each([
    ["OFFERED", null, "success", "Kuryer qidiruvi qayta boshlandi — taklif yuborildi."],
    ["NO_COURIER", "Hududda kuryer yo'q", "info", "Kuryer topilmadi: Hududda kuryer yo'q. Birozdan keyin qayta urining."],
    ["", null, "info", "Kuryer topilmadi. Birozdan keyin qayta urining."],
  ])("a courier search answered %j with reason %j", async (outcome, reason, tone, text) => {
    const { runner, probe } = setup({
      retry_courier_search: {
        outcome,
        reason,
        order: { ...ORDER, status: "COURIER_SEARCHING", updatedAt: "2026-05-01T10:01:00Z" },
      },
    });
    await flush();
    await act(() => runner.current.act(ORDER, "retrySearch"));
    expect(runner.current.feedback).toEqual({ orderId: "a", tone, text });
    expect(statusOf(probe, "a")).toBe("COURIER_SEARCHING");
  });

  it("after a refusal shows its text and reads the order back", async () => {
    const { shell, probe, runner } = setup({
      mark_order_ready: apiFailure("invalid", { message: "Holat o'zgargan." }),
      get_order: { ...ORDER, status: "READY_FOR_PICKUP", updatedAt: "2026-05-01T10:02:00Z" },
    });
    await flush();
    expect(await act(() => runner.current.act(ORDER, "ready"))).toBe(false);
    expect(runner.current.feedback).toEqual({ orderId: "a", tone: "error", text: "Holat o'zgargan." });
    expect(shell.calls("get_order")).toEqual([{ orderId: "a" }]);
    expect(statusOf(probe, "a")).toBe("READY_FOR_PICKUP");
    expect(runner.current.busyId).toBeNull();
  });

  it("refreshes the board when the read-back fails too", async () => {
    const { shell, runner } = setup({ accept_order: apiFailure("server", { status: 500 }), get_order: apiFailure("server") });
    await flush();
    await act(() => runner.current.act(ORDER, "accept"));
    expect(runner.current.feedback?.text).toBe("Serverda xatolik. Birozdan keyin qayta urining.");
    expect(shell.calls("list_orders")).toHaveLength(2);
  });

  it("leaves a lost session to the board: no feedback, no read-back", async () => {
    const { shell, runner } = setup({ accept_order: apiFailure("noSession") });
    await flush();
    await act(() => runner.current.act(ORDER, "accept"));
    expect(runner.current.feedback).toBeNull();
    expect(shell.calls("get_order")).toHaveLength(0);
    expect(shell.calls("list_orders")).toHaveLength(2);
  });

  it("refuses offline without sending anything", async () => {
    const { shell, runner } = setup({ accept_order: ORDER });
    await flush();
    act(() => shell.emit("connection:status", { online: false, sse: "reconnecting", lastSuccessAt: null, lastErrorKind: null }));
    expect(await act(() => runner.current.act(ORDER, "accept"))).toBe(false);
    expect(runner.current.feedback).toEqual({
      orderId: "a",
      tone: "error",
      text: "Internet yo'q — buyurtma amallari server bilan aloqa tiklangach bajariladi.",
    });
    expect(shell.calls("accept_order")).toHaveLength(0);
  });
});

describe("useOrderActions when an action goes unanswered", () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  const at = (status: string, extra: Record<string, unknown> = {}) => ({
    ...ORDER,
    status,
    updatedAt: "2026-05-01T10:05:00Z",
    ...extra,
  });
  const DONE = "success";
  const NOT_DONE = "error";

  /** Starts an action on a desk whose clock the test moves; `made` settles when it ends. */
  async function startOnHeldClock(answers: Record<string, unknown>, kind: "accept" | "reject", reason?: string) {
    vi.useFakeTimers();
    const rendered = setup(answers);
    await advance(0);
    let made!: Promise<boolean>;
    act(() => {
      made = rendered.runner.current.act(ORDER, kind, reason);
    });
    return { ...rendered, made };
  }

  it.each([
    ["accept", "accept_order", at("PREPARING"), true, DONE, "Bajarildi: Tayyorlanmoqda"],
    ["accept", "accept_order", at("CONFIRMED"), true, DONE, "Bajarildi: Qabul qilindi"],
    ["accept", "accept_order", at("PENDING"), false, NOT_DONE, "Amal bajarilmadi: buyurtma hozir «Yangi»."],
    ["accept", "accept_order", at("CANCELLED"), false, NOT_DONE, "Amal bajarilmadi: buyurtma hozir «Bekor qilindi»."],
    ["reject", "reject_order", at("REJECTED"), true, DONE, "Bajarildi: Rad etildi"],
    ["ready", "mark_order_ready", at("READY_FOR_PICKUP"), true, DONE, "Bajarildi: Tayyor"],
    ["ready", "mark_order_ready", at("COURIER_ASSIGNED", { readyAt: "2026-05-01T10:04:00Z" }), true, DONE, "Bajarildi: Kuryer biriktirildi"],
    ["ready", "mark_order_ready", at("PREPARING"), false, NOT_DONE, "Amal bajarilmadi: buyurtma hozir «Tayyorlanmoqda»."],
    ["cancel", "cancel_order", at("PREPARING"), false, NOT_DONE, "Amal bajarilmadi: buyurtma hozir «Tayyorlanmoqda»."],
    ["handOver", "hand_over_order", at("DELIVERED"), true, DONE, "Bajarildi: Yetkazildi"],
  ] as const)("%s timed out, the order read again stands at %j", async (kind, command, now, made, tone, text) => {
    const { shell, probe, runner } = setup({ [command]: apiFailure("timeout"), get_order: now });
    await flush();
    expect(await act(() => runner.current.act(ORDER, kind, "Taom tugagan"))).toBe(made);
    expect(runner.current.feedback).toEqual({ orderId: "a", tone, text });
    expect(shell.calls("get_order")).toEqual([{ orderId: "a" }]);
    expect(statusOf(probe, "a")).toBe(now.status);
  });

  it.each([
    ["a time-out", apiFailure("timeout")],
    ["no connection", apiFailure("network")],
    ["a gateway's time-out", apiFailure("server", { status: 504 })],
  ])("after %s says the outcome is being checked and reads the order until it is answered", async (_, lost) => {
    const reads = [apiFailure("timeout"), apiFailure("network"), () => at("CONFIRMED")];
    const { shell, runner, made } = await startOnHeldClock({ accept_order: lost, get_order: () => reads.shift()!() }, "accept");
    await advance(0);
    expect(runner.current.feedback).toEqual({
      orderId: "a",
      tone: "info",
      text: "Server javob bermadi — amal bajarilgan-bajarilmagani tekshirilmoqda…",
    });
    expect(runner.current.busyId).toBe("a");
    await advance(CHECK_PAUSE_MS);
    expect(shell.calls("get_order")).toHaveLength(2);
    expect(runner.current.feedback?.tone).toBe("info");
    await advance(CHECK_PAUSE_MS);
    expect(shell.calls("get_order")).toHaveLength(3);
    expect(await made).toBe(true);
    expect(runner.current.feedback).toEqual({ orderId: "a", tone: "success", text: "Bajarildi: Qabul qilindi" });
    expect(runner.current.busyId).toBeNull();
  });

  it("gives up saying the outcome is unknown once the platform stays silent, and refreshes the board", async () => {
    const { shell, runner, made } = await startOnHeldClock(
      { accept_order: apiFailure("timeout"), get_order: apiFailure("timeout") },
      "accept",
    );
    await advance(CHECK_FOR_MS);
    expect(await made).toBe(false);
    expect(shell.calls("get_order")).toHaveLength(CHECK_FOR_MS / CHECK_PAUSE_MS);
    expect(runner.current.feedback).toEqual({
      orderId: "a",
      tone: "error",
      text: "Server hali javob bermayapti — amal bajarilgan-bajarilmagani noma'lum. Aloqa tiklangach buyurtma holatini ro'yxatda ko'ring.",
    });
    expect(shell.calls("list_orders").length).toBeGreaterThan(1);
    expect(runner.current.busyId).toBeNull();
  });

  it("stops reading when the read is refused for another reason", async () => {
    const { shell, runner, made } = await startOnHeldClock(
      { reject_order: apiFailure("timeout"), get_order: apiFailure("notFound") },
      "reject",
      "Taom tugagan",
    );
    await advance(0);
    expect(await made).toBe(false);
    expect(shell.calls("get_order")).toHaveLength(1);
    expect(runner.current.feedback).toEqual({ orderId: "a", tone: "error", text: "Ma'lumot topilmadi." });
  });
});
