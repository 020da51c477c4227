import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { ConnectionStatus } from "../src/ipc";
import { CONNECTED, apiError } from "./fixtures";
import { arrive, deskScenario, evening, orderAnswers } from "./deskScenario";
import { SIZES, shot, startHarness, type Harness } from "./harness";
import { byTestId, calls, script } from "./steps";
import { ARRIVING, eveningOrders, order, page, type OrderPlan } from "./orders";

let harness: Harness;

beforeAll(async () => {
  harness = await startHarness();
});

afterAll(async () => {
  await harness?.close();
});

const OFFLINE: ConnectionStatus = { online: false, sse: "reconnecting", lastSuccessAt: null, lastErrorKind: null };
const CHECKING = "Server javob bermadi — amal bajarilgan-bajarilmagani tekshirilmoqda…";

describe("an order action whose answer never came", () => {
  it.each(SIZES)("says the accept is being checked, then that it went through, at $width×$height", async (size) => {
    const live = evening();
    const p = await harness.open(deskScenario(live), size);
    await byTestId(p, "orders-table").waitFor();
    const fresh = order(ARRIVING);
    await arrive(p, live, fresh);
    const popup = byTestId(p, "incoming-popup");
    await expect.poll(() => popup.getAttribute("data-ready"), { timeout: 15_000 }).toBe("true");

    // The platform froze: the accept's answer timed out, and so does the first read after it;
    // the move was made all the same, and the second read shows it.
    const accepted = order({ ...ARRIVING, status: "PREPARING", updatedMinutesAgo: -0.1 });
    await script(p, "accept_order", { error: apiError("timeout"), emit: [["connection:status", OFFLINE]] });
    await script(p, "get_order", [
      { error: apiError("timeout") },
      { ok: accepted, emit: [["connection:status", CONNECTED]] },
    ]);
    await byTestId(p, "incoming-accept").click();

    const feedback = byTestId(p, "incoming-feedback");
    await expect.poll(() => feedback.textContent()).toBe(CHECKING);
    expect(await feedback.getAttribute("data-tone")).toBe("info");
    await shot(p, "outcome-checking");
    await script(p, "list_orders", { ok: page([accepted, ...live]) });

    await expect.poll(() => byTestId(p, "module-toast").textContent(), { timeout: 15_000 }).toBe("TV-104215 qabul qilindi");
    await popup.waitFor({ state: "detached" });
    expect(await calls(p, "accept_order")).toEqual([{ orderId: ARRIVING.id }]);
    expect((await calls(p, "get_order")).slice(-2)).toEqual([{ orderId: ARRIVING.id }, { orderId: ARRIVING.id }]);
    await shot(p, "outcome-accepted");
  });

  it.each(SIZES)("says a ready that was not made is not made, naming where the order stands, at $width×$height", async (size) => {
    const live = evening();
    const p = await harness.open(deskScenario(live), size);
    await byTestId(p, "nav-orders").click();
    await byTestId(p, "tab-PREPARING").click();
    await p.locator('[data-testid=order-card][data-order-id="QORN-7f3a21"]').click();
    await byTestId(p, "timeline-entry").first().waitFor();

    const still = order({ ...(eveningOrders()[0] as OrderPlan), updatedMinutesAgo: 0 });
    await script(p, "mark_order_ready", { error: apiError("server", null, 504) });
    await script(p, "get_order", orderAnswers([still]));
    await byTestId(p, "ready").click();

    const feedback = byTestId(p, "action-feedback");
    await expect.poll(() => feedback.textContent()).toBe("Amal bajarilmadi: buyurtma hozir «Kuryer qidirilmoqda».");
    expect(await feedback.getAttribute("data-tone")).toBe("error");
    expect(await byTestId(p, "status-banner").getAttribute("data-stage")).toBe("PREPARING");
    await byTestId(p, "ready").waitFor();
    expect(await byTestId(p, "ready").isEnabled()).toBe(true);
    await shot(p, "outcome-not-made");
  });
});
