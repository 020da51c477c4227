import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { Answer, Scenario } from "./bridge";
import { SHELL_ANSWERS, apiError, sessionFor } from "./fixtures";
import { shot, startHarness, type Harness } from "./harness";
import { ARRIVING, ARRIVING_PICKUP, eveningOrders, order, page, summary, weather, type OrderRecord, type OrderPlan } from "./orders";

let harness: Harness;

beforeAll(async () => {
  harness = await startHarness();
});

afterAll(async () => {
  await harness?.close();
});

const byTestId = (p: Page, id: string) => p.getByTestId(id);
const calls = (p: Page, cmd: string) =>
  p.evaluate((c) => window.__e2e.calls.filter((x) => x.cmd === c).map((x) => x.args), cmd);
const emit = (p: Page, event: string, payload: unknown) =>
  p.evaluate(([e, v]) => window.__e2e.emit(e, v), [event, payload] as const);
const script = (p: Page, cmd: string, answer: Answer | Answer[]) =>
  p.evaluate(([c, a]) => window.__e2e.script(c, a), [cmd, answer] as const);

function orderAnswers(orders: OrderRecord[]): Answer {
  return { byArg: "orderId", cases: Object.fromEntries(orders.map((o) => [o["id"] as string, { ok: o }])) };
}

function deskScenario(orders: OrderRecord[]): Scenario {
  return {
    ...SHELL_ANSWERS,
    restore_session: { ok: sessionFor("MANAGER") },
    get_restaurant_summary: { ok: summary() },
    list_orders: { ok: page(orders) },
    start_live_events: { ok: true },
    get_settings: { ok: { soundEnabled: true } },
    weather_current: { ok: weather() },
    diag_order_shown: { ok: null },
    notifications_status: { ok: { setting: "enabled" } },
    get_order: orderAnswers(orders),
  };
}

const evening = () => eveningOrders().map((plan) => order({ ...plan, timeline: plan.timeline ?? defaultTimeline(plan) }));

function defaultTimeline(plan: OrderPlan): NonNullable<OrderPlan["timeline"]> {
  return [{ status: "PENDING", actorKind: "CUSTOMER", minutesAgo: plan.ageMinutes }];
}

/** The native side's announcement of a newly waiting order, as it emits it. */
async function arrive(p: Page, live: OrderRecord[], fresh: OrderRecord, soundPlayed = true) {
  const id = fresh["id"] as string;
  const next = page([fresh, ...live], [id]);
  await script(p, "list_orders", { ok: page([fresh, ...live]) });
  await emit(p, "orders:new", { orderIds: [id], soundPlayed });
  await emit(p, "orders:page", next);
}

describe("the live desk", () => {
  it("shows an arriving order in the pop-up, and accepting it moves it to the preparing tab", async () => {
    const live = evening();
    const p = await harness.open(deskScenario(live));
    await byTestId(p, "orders-table").waitFor();
    await expect.poll(() => byTestId(p, "weather-temp").textContent()).toBe("22°C");
    expect(await byTestId(p, "order-row").count()).toBe(5);
    // Digit groups follow the engine's locale data; the grouping itself is the point.
    expect(await byTestId(p, "stat-today-revenue-value").textContent()).toMatch(/^3\D912\D000 so'm$/);
    await shot(p, "desk-dashboard");

    const fresh = order(ARRIVING);
    await arrive(p, live, fresh);
    const popup = byTestId(p, "incoming-popup");
    await popup.waitFor();
    expect(await popup.getAttribute("data-order-id")).toBe(ARRIVING.id);
    expect(await byTestId(p, "incoming-number").textContent()).toBe("TV-104215");
    expect(await byTestId(p, "incoming-collect").textContent()).toMatch(/^129\D000 so'm$/);
    expect(await byTestId(p, "incoming-discount").textContent()).toMatch(/^−10\D000 so'm$/);
    expect(await byTestId(p, "incoming-address").textContent()).toBe("Chilonzor 9-kvartal, 14-uy2-kirish, 3-qavat, 27-xonadon");
    expect(await byTestId(p, "nav-orders-badge").textContent()).toBe("1");
    await expect.poll(() => calls(p, "diag_order_shown")).toEqual([{ orderLabel: "TV-104215" }]);
    await shot(p, "desk-popup");

    const accepted = order({ ...ARRIVING, status: "CONFIRMED", updatedMinutesAgo: -0.1, estimatedReadyInMinutes: 25 });
    await script(p, "accept_order", { ok: accepted });
    await script(p, "list_orders", { ok: page([accepted, ...live]) });
    await script(p, "get_order", orderAnswers([accepted, ...live]));
    await byTestId(p, "incoming-accept").click();
    await popup.waitFor({ state: "detached" });
    expect(await calls(p, "accept_order")).toEqual([{ orderId: ARRIVING.id }]);
    expect(await byTestId(p, "nav-orders-badge").count()).toBe(0);

    await byTestId(p, "nav-orders").click();
    await byTestId(p, "tab-PREPARING").click();
    expect(await byTestId(p, "tab-PREPARING-count").textContent()).toBe("3");
    expect(await byTestId(p, "tab-NEW-count").textContent()).toBe("0");
    const card = p.locator(`[data-testid=order-card][data-order-id="${ARRIVING.id}"]`);
    await card.click();
    expect(await byTestId(p, "detail-number").textContent()).toBe("TV-104215");
    await byTestId(p, "ready").waitFor();
    await shot(p, "desk-orders");
  });

  it("asks for a reason before rejecting, and sends the chosen one", async () => {
    const live = evening();
    const p = await harness.open(deskScenario(live));
    await byTestId(p, "orders-table").waitFor();
    const fresh = order(ARRIVING_PICKUP);
    await arrive(p, live, fresh, false);
    await byTestId(p, "incoming-popup").waitFor();
    expect(await byTestId(p, "incoming-silent").textContent()).toBe("Ovoz o'chiq");

    await byTestId(p, "incoming-reject").click();
    const dialog = byTestId(p, "reject-dialog");
    await dialog.waitFor();
    expect(await byTestId(p, "reject-confirm").isDisabled()).toBe(true);
    expect(await byTestId(p, "reject-confirm").getAttribute("title")).toBe("Sababni tanlang.");
    await p.getByRole("radio", { name: "Taom tugagan" }).click();
    await byTestId(p, "sold-out-hint").waitFor();
    await shot(p, "desk-reject-reason");
    await p.getByRole("radio", { name: "Restoran band — buyurtma ko'p" }).click();

    const rejected = order({ ...ARRIVING_PICKUP, status: "REJECTED", statusReason: "Restoran band — buyurtma ko'p", updatedMinutesAgo: -0.1 });
    await script(p, "reject_order", { ok: rejected });
    await script(p, "list_orders", { ok: page([rejected, ...live]) });
    await byTestId(p, "reject-confirm").click();
    await dialog.waitFor({ state: "detached" });
    await byTestId(p, "incoming-popup").waitFor({ state: "detached" });
    expect(await calls(p, "reject_order")).toEqual([
      { orderId: ARRIVING_PICKUP.id, reason: "Restoran band — buyurtma ko'p" },
    ]);
  });

  it("shows a refused action's reason and reads the order back", async () => {
    const live = evening();
    const p = await harness.open(deskScenario(live));
    await byTestId(p, "nav-orders").click();
    await byTestId(p, "tab-PREPARING").click();
    await p.locator('[data-testid=order-card][data-order-id="QORN-7f3a21"]').click();
    await byTestId(p, "timeline-entry").first().waitFor();
    expect(await byTestId(p, "status-banner").getAttribute("data-stage")).toBe("PREPARING");

    const plan = eveningOrders()[0] as OrderPlan;
    const actual = order({
      ...plan,
      readyMinutesAgo: 0,
      updatedMinutesAgo: -0.1,
      timeline: [...(plan.timeline ?? []), { status: "READY_FOR_PICKUP", actorKind: "RESTAURANT", actorName: "Dilnoza Karimova", minutesAgo: 0 }],
    });
    await script(p, "mark_order_ready", {
      error: apiError("invalid", "Buyurtma allaqachon tayyor deb belgilangan.", 409),
    });
    await script(p, "get_order", orderAnswers([actual]));
    const readsBefore = (await calls(p, "get_order")).length;
    await byTestId(p, "ready").click();

    const feedback = byTestId(p, "action-feedback");
    await expect.poll(() => feedback.textContent()).toBe("Buyurtma allaqachon tayyor deb belgilangan.");
    expect(await feedback.getAttribute("role")).toBe("alert");
    await expect.poll(() => byTestId(p, "status-banner").getAttribute("data-stage")).toBe("READY");
    const reads = (await calls(p, "get_order")).slice(readsBefore);
    expect(reads[0]).toEqual({ orderId: "QORN-7f3a21" });
    expect(await byTestId(p, "ready").count()).toBe(0);
    await shot(p, "desk-detail");
  });

  it("shows the sound and notification settings", async () => {
    const p = await harness.open(deskScenario(evening()));
    await byTestId(p, "nav-settings").click();
    await byTestId(p, "settings-tabs-app").click();
    await expect.poll(() => byTestId(p, "settings-notifications-status").textContent()).toBe(
      "Linux bu ilovaga bildirishnoma ko'rsatishga ruxsat bergan.",
    );
    expect(await byTestId(p, "settings-sound-toggle-on").getAttribute("aria-checked")).toBe("true");
    await shot(p, "desk-settings-app");
  });
});
