import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { ConnectionStatus } from "../src/ipc";
import { CHECK_FOR_MS } from "../src/orders/actionOutcome";
import { CONNECTED, SHELL_ANSWERS, apiError } from "./fixtures";
import { arrive, deskScenario, evening, orderAnswers } from "./deskScenario";
import { SIZES, holdClock, shot, startHarness, type Harness } from "./harness";
import { byTestId, calls, emit, script } from "./steps";
import { ARRIVING, eveningOrders, order, page, summary, type OrderPlan } from "./orders";

let harness: Harness;

beforeAll(async () => {
  harness = await startHarness();
});

afterAll(async () => {
  await harness?.close();
});

const OFFLINE: ConnectionStatus = { online: false, sse: "reconnecting", lastSuccessAt: null, lastErrorKind: null };
const CHECKING = "Server javob bermadi — amal bajarilgan-bajarilmagani tekshirilmoqda…";
const UNCONFIRMED = "Hali tasdiqlanmadi — server amalni kechikib bajarishi mumkin. Buyurtma holati kuzatilmoqda…";
const SERVER_FAILED = "Serverda xatolik. Birozdan keyin qayta urining.";

/** The evening's desk with a new order in the pop-up, taking input. */
async function arrivingInPopup(size: (typeof SIZES)[number]) {
  const live = evening();
  const p = await harness.open(deskScenario(live), size);
  await byTestId(p, "orders-table").waitFor();
  const fresh = order(ARRIVING);
  await arrive(p, live, fresh);
  const popup = byTestId(p, "incoming-popup");
  await expect.poll(() => popup.getAttribute("data-ready"), { timeout: 15_000 }).toBe("true");
  return { p, live, fresh, popup };
}

describe("an order action whose answer never came", () => {
  it.each(SIZES)("says the accept is being checked, then that it went through, at $width×$height", async (size) => {
    const { p, live, popup } = await arrivingInPopup(size);

    // The platform froze: the accept's answer timed out, and so does the first read after it;
    // the move was made all the same, and the second read shows it.
    const accepted = order({ ...ARRIVING, status: "PREPARING", updatedMinutesAgo: -0.1 });
    await script(p, "accept_order", { error: apiError("timeout"), emit: [["connection:status", OFFLINE]] });
    await script(p, "get_order", [{ error: apiError("timeout") }, { ok: accepted, emit: [["connection:status", CONNECTED]] }]);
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

  it.each(SIZES)(
    "says an accept the platform makes late is not confirmed yet, offers nothing meanwhile, then says it landed, at $width×$height",
    async (size) => {
      const { p, live, fresh } = await arrivingInPopup(size);

      // The desk's time limit passed and the order still waits: the accept may land yet.
      await script(p, "accept_order", { error: apiError("timeout") });
      await script(p, "get_order", { ok: fresh });
      await byTestId(p, "incoming-accept").click();
      const feedback = byTestId(p, "incoming-feedback");
      await expect.poll(() => feedback.textContent(), { timeout: 15_000 }).toBe(UNCONFIRMED);
      expect(await feedback.getAttribute("data-tone")).toBe("info");
      expect(await byTestId(p, "incoming-accept").isDisabled()).toBe(true);
      expect(await byTestId(p, "incoming-reject").isDisabled()).toBe(true);
      await shot(p, "outcome-late-unconfirmed");

      // The order's detail, opened meanwhile, says the same and offers nothing either.
      await byTestId(p, "incoming-details").click();
      const detail = p.locator(`[data-testid=order-detail][data-order-id="${ARRIVING.id}"]`);
      await detail.waitFor();
      await expect.poll(() => byTestId(p, "action-feedback").textContent()).toBe(UNCONFIRMED);
      expect(await byTestId(p, "accept").isDisabled()).toBe(true);
      expect(await byTestId(p, "reject").isDisabled()).toBe(true);
      await shot(p, "outcome-late-unconfirmed-detail");

      // The platform carries it out; the read finds the accept's second step made as well.
      const accepted = order({ ...ARRIVING, status: "PREPARING", updatedMinutesAgo: -0.1 });
      await script(p, "list_orders", { ok: page([accepted, ...live]) });
      await script(p, "get_order", { ok: accepted });
      await expect.poll(() => byTestId(p, "module-toast").textContent(), { timeout: 15_000 }).toBe("TV-104215 qabul qilindi");
      await expect.poll(() => byTestId(p, "status-banner").getAttribute("data-stage")).toBe("PREPARING");
      await byTestId(p, "ready").waitFor();
      expect(await calls(p, "accept_order")).toEqual([{ orderId: ARRIVING.id }]);
      await shot(p, "outcome-late-landed");
    },
  );

  it.each(SIZES)(
    "says a ready the platform never shows is not confirmed, and offers it again only after the watch, at $width×$height",
    async (size) => {
      const live = evening();
      const p = await harness.open(deskScenario(live), size);
      await byTestId(p, "nav-orders").click();
      await byTestId(p, "tab-PREPARING").click();
      await p.locator('[data-testid=order-card][data-order-id="QORN-7f3a21"]').click();
      await byTestId(p, "timeline-entry").first().waitFor();

      const still = order({ ...(eveningOrders()[0] as OrderPlan), updatedMinutesAgo: 0 });
      await script(p, "mark_order_ready", { error: apiError("server", null, 504) });
      await script(p, "get_order", orderAnswers([still]));
      await holdClock(p);
      await byTestId(p, "ready").click();

      const feedback = byTestId(p, "action-feedback");
      await p.clock.runFor(5_000);
      await expect.poll(() => feedback.textContent()).toBe(UNCONFIRMED);
      expect(await byTestId(p, "ready").isDisabled()).toBe(true);

      // The desk has watched it long enough: not confirmed, and the action is offered again.
      await p.clock.runFor(CHECK_FOR_MS);
      await p.clock.resume();
      await expect
        .poll(() => feedback.textContent())
        .toBe("Server amalni tasdiqlamadi — buyurtma hozir ham «Kuryer qidirilmoqda». Kerak bo'lsa, qayta urining.");
      expect(await feedback.getAttribute("data-tone")).toBe("error");
      expect(await byTestId(p, "status-banner").getAttribute("data-stage")).toBe("PREPARING");
      await expect.poll(() => byTestId(p, "ready").isEnabled(), { timeout: 15_000 }).toBe(true);
      expect(await calls(p, "mark_order_ready")).toEqual([{ orderId: "QORN-7f3a21" }]);
      await shot(p, "outcome-not-confirmed");
    },
  );
});

describe("a platform that answers with its own failure", () => {
  it.each(SIZES)("is the server's trouble, not a lost connection, and its words go once it answers, at $width×$height", async (size) => {
    const { p, live, fresh } = await arrivingInPopup(size);

    // The platform answers 503 to everything; the native side stays online, as it does for any answer.
    const outage = { error: apiError("server", "Vaqtincha mavjud emas.", 503) };
    await script(p, "list_orders", outage);
    await script(p, "get_restaurant_state", outage);
    await script(p, "get_restaurant_summary", outage);
    await script(p, "get_order", outage);
    await script(p, "accept_order", outage);
    await emit(p, "live:status", "reconnecting");
    await expect.poll(() => byTestId(p, "server-status").textContent(), { timeout: 30_000 }).toBe("Serverda nosozlik");
    expect(await byTestId(p, "net-status").count()).toBe(0);
    await byTestId(p, "incoming-accept").click();
    const feedback = byTestId(p, "incoming-feedback");
    await expect.poll(() => feedback.textContent()).toBe(SERVER_FAILED);
    expect(await p.getByText("Internet yo'q", { exact: false }).count()).toBe(0);
    expect(await p.getByText("Internet uzilgan").count()).toBe(0);
    await shot(p, "outcome-server-trouble");

    // The platform is back: the board synchronises, and the stale words go.
    await script(p, "list_orders", { ok: page([fresh, ...live]) });
    await script(p, "get_restaurant_state", SHELL_ANSWERS.get_restaurant_state);
    await script(p, "get_restaurant_summary", { ok: summary() });
    await emit(p, "live:status", "connected");
    await expect.poll(() => byTestId(p, "sse-status").textContent(), { timeout: 30_000 }).toBe("Jonli aloqa ulandi");
    await expect.poll(() => feedback.count(), { timeout: 30_000 }).toBe(0);
    expect(await byTestId(p, "incoming-accept").isEnabled()).toBe(true);
    await shot(p, "outcome-server-back");
  });
});
