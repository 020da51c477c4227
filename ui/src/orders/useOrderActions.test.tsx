import { act, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { renderWithBoard, type Probe } from "../test/board";
import { apiFailure, deferred } from "../test/fakeShell";
import { makeOrder, ordersPage } from "../test/orders";
import { useOrderActions, type OrderActions } from "./useOrderActions";
import { advance, flush, settle } from "../test/act";
import { CHECK_FOR_MS, CHECK_EVERY_MS } from "./actionOutcome";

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
  it("sends an order's action once at a time", async () => {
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
    expect(runner.current.isSending("a")).toBe(true);
    await settle(() => answer.resolve({ ...ORDER, status: "CONFIRMED" }));
    expect(await first).toBe(true);
    expect(runner.current.isSending("a")).toBe(false);
  });

  it("sends another order's action while one waits for its answer, each answered as its own", async () => {
    const slow = deferred();
    const other = { ...ORDER, id: "b" };
    const { shell, runner } = setup({
      accept_order: ({ orderId }: { orderId: string }) =>
        orderId === "a" ? slow.promise : Promise.resolve({ ...other, status: "CONFIRMED" }),
    });
    await flush();
    let first!: Promise<boolean>;
    act(() => {
      first = runner.current.act(ORDER, "accept");
    });
    expect(await act(() => runner.current.act(other, "accept"))).toBe(true);
    expect(shell.calls("accept_order")).toEqual([{ orderId: "a" }, { orderId: "b" }]);
    expect([runner.current.isSending("a"), runner.current.isSending("b")]).toEqual([true, false]);
    // The first may not go twice meanwhile.
    expect(await act(() => runner.current.act(ORDER, "accept"))).toBe(false);
    await settle(() => slow.resolve({ ...ORDER, status: "CONFIRMED" }));
    expect(await first).toBe(true);
    expect(shell.calls("accept_order")).toHaveLength(2);
    expect(runner.current.isBusy("a")).toBe(false);
  });

  it("offers an order being sent from one view in no other", async () => {
    const answer = deferred();
    const views = {} as { first: OrderActions; second: OrderActions };
    function Views() {
      views.first = useOrderActions();
      views.second = useOrderActions();
      return null;
    }
    const { shell } = renderWithBoard(<Views />, { list_orders: ordersPage([ORDER], ["a"]), accept_order: () => answer.promise });
    await flush();
    let first!: Promise<boolean>;
    act(() => {
      first = views.first.act(ORDER, "accept");
    });
    expect(views.second.isBusy("a")).toBe(true);
    expect(await act(() => views.second.act(ORDER, "accept"))).toBe(false);
    expect(views.second.feedback).toBeNull();
    await settle(() => answer.resolve({ ...ORDER, status: "PREPARING" }));
    expect(await first).toBe(true);
    expect(views.second.isBusy("a")).toBe(false);
    expect(shell.calls("accept_order")).toEqual([{ orderId: "a" }]);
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
    expect(runner.current.isSending("a")).toBe(false);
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
    ["accept", "accept_order", at("CANCELLED"), false, NOT_DONE, "Amal bajarilmadi: buyurtma hozir «Bekor qilindi»."],
    ["reject", "reject_order", at("REJECTED"), true, DONE, "Bajarildi: Rad etildi"],
    ["ready", "mark_order_ready", at("READY_FOR_PICKUP"), true, DONE, "Bajarildi: Tayyor"],
    [
      "ready",
      "mark_order_ready",
      at("COURIER_ASSIGNED", { readyAt: "2026-05-01T10:04:00Z" }),
      true,
      DONE,
      "Bajarildi: Kuryer biriktirildi",
    ],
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
    expect(runner.current.isBusy("a")).toBe(true);
    await advance(CHECK_EVERY_MS);
    expect(shell.calls("get_order")).toHaveLength(2);
    expect(runner.current.feedback?.tone).toBe("info");
    await advance(CHECK_EVERY_MS);
    expect(shell.calls("get_order")).toHaveLength(3);
    expect(await made).toBe(true);
    expect(runner.current.feedback).toEqual({ orderId: "a", tone: "success", text: "Bajarildi: Qabul qilindi" });
    expect(runner.current.isBusy("a")).toBe(false);
  });

  it("gives up saying the outcome is unknown once the platform stays silent, and refreshes the board", async () => {
    const { shell, runner, made } = await startOnHeldClock(
      { accept_order: apiFailure("timeout"), get_order: apiFailure("timeout") },
      "accept",
    );
    await advance(CHECK_FOR_MS);
    expect(await made).toBe(false);
    expect(shell.calls("get_order")).toHaveLength(CHECK_FOR_MS / CHECK_EVERY_MS);
    expect(runner.current.feedback).toEqual({
      orderId: "a",
      tone: "error",
      text: "Server hali javob bermayapti — amal bajarilgan-bajarilmagani noma'lum. Aloqa tiklangach buyurtma holatini ro'yxatda ko'ring.",
    });
    expect(shell.calls("list_orders").length).toBeGreaterThan(1);
    expect(runner.current.isSending("a")).toBe(false);
  });

  const UNCONFIRMED = "Hali tasdiqlanmadi — server amalni kechikib bajarishi mumkin. Buyurtma holati kuzatilmoqda…";

  it.each([
    [
      "turns up made",
      [at("PENDING"), at("PENDING"), at("PREPARING")],
      2 * CHECK_EVERY_MS,
      true,
      DONE,
      "Server kechikib tasdiqladi: Tayyorlanmoqda",
    ],
    [
      "is cancelled by its customer meanwhile",
      [at("PENDING"), at("CANCELLED")],
      CHECK_EVERY_MS,
      false,
      NOT_DONE,
      "Amal bajarilmadi: buyurtma hozir «Bekor qilindi».",
    ],
    [
      "never shows the move",
      [at("PENDING")],
      CHECK_FOR_MS,
      false,
      NOT_DONE,
      "Server amalni tasdiqlamadi — buyurtma hozir ham «Yangi». Kerak bo'lsa, qayta urining.",
    ],
  ] as const)(
    "an accept that timed out on an order still waiting is not confirmed yet until the order %s",
    async (_, reads, wait, made, tone, text) => {
      const left = [...reads];
      const {
        shell,
        runner,
        made: outcome,
      } = await startOnHeldClock(
        { accept_order: apiFailure("timeout"), get_order: () => (left.length > 1 ? left.shift() : left[0]) },
        "accept",
      );
      await advance(0);
      expect(runner.current.feedback).toEqual({ orderId: "a", tone: "info", text: UNCONFIRMED });
      // Nothing more is offered or sent while the first accept may still land.
      expect(runner.current.isBusy("a")).toBe(true);
      expect(await act(() => runner.current.act(ORDER, "accept"))).toBe(false);
      expect(runner.current.feedback).toEqual({ orderId: "a", tone: "info", text: UNCONFIRMED });

      await advance(wait);
      expect(await outcome).toBe(made);
      expect(runner.current.feedback).toEqual({ orderId: "a", tone, text });
      expect(runner.current.isBusy("a")).toBe(false);
      expect(shell.calls("accept_order")).toHaveLength(1);
    },
  );

  it("holds the order in every view while its move may land, and lets another order be worked", async () => {
    vi.useFakeTimers();
    const other = makeOrder({ id: "b", status: "PENDING", updatedAt: "2026-05-01T10:00:00Z" });
    const reads = { a: [at("PENDING"), at("PREPARING")], b: [] };
    const views = {} as { first: OrderActions; second: OrderActions };
    function Views() {
      views.first = useOrderActions();
      views.second = useOrderActions();
      return null;
    }
    const { shell } = renderWithBoard(<Views />, {
      list_orders: ordersPage([ORDER, other], ["a", "b"]),
      accept_order: ({ orderId }: { orderId: string }) => (orderId === "a" ? apiFailure("timeout")() : { ...other, status: "PREPARING" }),
      get_order: () => reads.a.shift(),
    });
    await advance(0);
    let first!: Promise<boolean>;
    act(() => {
      first = views.first.act(ORDER, "accept");
    });
    await advance(0);
    expect(views.second.isBusy("a")).toBe(true);
    expect(await act(() => views.second.act(ORDER, "accept"))).toBe(false);
    expect(views.second.feedback).toEqual({ orderId: "a", tone: "info", text: UNCONFIRMED });
    // The view that sent it takes another order's action meanwhile.
    expect(await act(() => views.first.act(other, "accept"))).toBe(true);
    expect(shell.calls("accept_order")).toEqual([{ orderId: "a" }, { orderId: "b" }]);

    await advance(CHECK_EVERY_MS);
    expect(await first).toBe(true);
    expect(views.second.isBusy("a")).toBe(false);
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

describe("useOrderActions' messages about the connection", () => {
  it.each([
    ["the server's failure", "Serverda xatolik. Birozdan keyin qayta urining.", true, apiFailure("server", { status: 503 })],
    ["a refusal about the order", "Holat o'zgargan.", false, apiFailure("invalid", { message: "Holat o'zgargan." })],
  ])("%s: %j goes once the board, failing too meanwhile, is live again: %s", async (_, text, goes, failure) => {
    let listed = 0;
    const { shell, probe, runner } = setup({
      accept_order: failure,
      get_order: ORDER,
      list_orders: () => (++listed === 2 ? apiFailure("server", { status: 503 })() : ordersPage([ORDER])),
    });
    await flush();
    await act(() => runner.current.act(ORDER, "accept"));
    expect(runner.current.feedback?.text).toBe(text);
    // A refresh while the platform still fails keeps it.
    act(() => probe.board.refresh());
    await flush();
    expect(probe.board.error?.kind).toBe("server");
    expect(runner.current.feedback?.text).toBe(text);
    // The first refresh that is answered whole.
    act(() => probe.board.refresh());
    await flush();
    expect(probe.board.error).toBeNull();
    expect(runner.current.feedback?.text).toBe(goes ? undefined : text);
    expect(shell.calls("list_orders").length).toBeGreaterThanOrEqual(3);
  });

  it("takes the offline refusal away once the desk is back online", async () => {
    const { shell, runner } = setup({ accept_order: ORDER });
    await flush();
    act(() => shell.emit("connection:status", { online: false, sse: "reconnecting", lastSuccessAt: null, lastErrorKind: null }));
    await act(() => runner.current.act(ORDER, "accept"));
    expect(runner.current.feedback?.text).toBe("Internet yo'q — buyurtma amallari server bilan aloqa tiklangach bajariladi.");
    act(() => shell.emit("connection:status", { online: true, sse: "connected", lastSuccessAt: null, lastErrorKind: null }));
    await waitFor(() => expect(runner.current.feedback).toBeNull(), { timeout: 5_000 });
  });
});
