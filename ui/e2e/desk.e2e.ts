import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import type { NotificationStatus } from "../src/ipc";
import { HAND_PAUSE_MS } from "../src/lib/handPause";
import { apiError } from "./fixtures";
import { arrive, arriveAndHold, at, box, deskScenario, evening, orderAnswers } from "./deskScenario";
import { SIZES, holdClock, shot, startHarness, type Harness } from "./harness";
import { byTestId, calls, emit, focusByHand, script } from "./steps";
import { ARRIVING, ARRIVING_PICKUP, eveningOrders, order, page, type OrderPlan } from "./orders";

let harness: Harness;

beforeAll(async () => {
  harness = await startHarness();
});

afterAll(async () => {
  await harness?.close();
});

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

    const rejected = order({
      ...ARRIVING_PICKUP,
      status: "REJECTED",
      statusReason: "Restoran band — buyurtma ko'p",
      updatedMinutesAgo: -0.1,
    });
    await script(p, "reject_order", { ok: rejected });
    await script(p, "list_orders", { ok: page([rejected, ...live]) });
    await byTestId(p, "reject-confirm").click();
    await dialog.waitFor({ state: "detached" });
    await byTestId(p, "incoming-popup").waitFor({ state: "detached" });
    expect(await calls(p, "reject_order")).toEqual([{ orderId: ARRIVING_PICKUP.id, reason: "Restoran band — buyurtma ko'p" }]);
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
      timeline: [
        ...(plan.timeline ?? []),
        { status: "READY_FOR_PICKUP", actorKind: "RESTAURANT", actorName: "Dilnoza Karimova", minutesAgo: 0 },
      ],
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
    await expect
      .poll(() => byTestId(p, "settings-notifications-status").textContent())
      .toBe("Linux bu ilovaga bildirishnoma ko'rsatishga ruxsat bergan.");
    expect(await byTestId(p, "settings-sound-toggle-on").getAttribute("aria-checked")).toBe("true");
    await shot(p, "desk-settings-app");
  });
});

describe("the new-order pop-up and input meant for the screen behind", () => {
  afterEach(async () => {
    await harness.clock.resume();
  });

  it.each(SIZES)("ignores a stray click that lands on its accept button as it appears at $width×$height", async (size) => {
    const live = evening();
    const p = await harness.open(deskScenario(live), size);
    await byTestId(p, "nav-orders").click();
    await byTestId(p, "tab-DONE").click();
    await byTestId(p, "load-older").waitFor();

    const { popup, looked } = await arriveAndHold(p, live, order(ARRIVING));
    // The click was meant for "Eski buyurtmalarni yuklash"; the pop-up came first.
    await p.mouse.click(...at(await box(p, "incoming-accept")));
    await shot(p, "desk-popup-stray-click");
    expect(await popup.getAttribute("data-order-id")).toBe(ARRIVING.id);
    expect(await calls(p, "accept_order")).toEqual([]);
    expect(await calls(p, "list_older_orders")).toEqual([]);

    // Once it has been on screen a moment, a click on accept is meant.
    await looked();
    await script(p, "accept_order", { ok: order({ ...ARRIVING, status: "CONFIRMED", updatedMinutesAgo: -0.1 }) });
    await byTestId(p, "incoming-accept").click();
    await expect.poll(() => calls(p, "accept_order")).toEqual([{ orderId: ARRIVING.id }]);
  });

  it("ignores a click aimed at the accept button of the order detail behind it", async () => {
    // An order that already waits, seen and open in the detail.
    const seen = order(ARRIVING_PICKUP);
    const live = [seen, ...evening()];
    const p = await harness.open(deskScenario(live));
    await byTestId(p, "nav-orders").click();
    await p.locator(`[data-testid=order-card][data-order-id="${ARRIVING_PICKUP.id}"]`).click();
    const detailAccept = at(await box(p, "accept"));

    const { popup } = await arriveAndHold(p, live, order(ARRIVING));
    await p.mouse.click(...detailAccept);
    await shot(p, "desk-popup-guarded");
    expect(await calls(p, "accept_order")).toEqual([]);
    // Nothing was hidden either: the new order is still in front.
    expect(await popup.getAttribute("data-order-id")).toBe(ARRIVING.id);
  });

  it.each(SIZES)(
    "leaves the keys typed into the search there, and takes the keyboard once the typing pauses, at $width×$height",
    async (size) => {
      const live = evening();
      const p = await harness.open(deskScenario(live), size);
      await byTestId(p, "nav-orders").click();
      const search = byTestId(p, "orders-search");
      await search.click();
      const focused = () => p.evaluate(() => document.activeElement?.getAttribute("data-testid"));

      await holdClock(p);
      await p.keyboard.type("TV-104");
      await arrive(p, live, order(ARRIVING));
      const popup = byTestId(p, "incoming-popup");
      await popup.waitFor();
      await p.clock.runFor(300);
      await p.keyboard.type("21");
      await p.clock.runFor(300);
      await p.keyboard.type("5");
      expect(await search.inputValue()).toBe("TV-104215");
      expect(await focused()).toBe("orders-search");
      await shot(p, "desk-popup-typing-kept");

      // Once the typing has paused a moment, the pop-up has the keyboard.
      await p.clock.runFor(HAND_PAUSE_MS - 1);
      expect(await focused()).toBe("orders-search");
      await p.clock.runFor(1);
      await expect.poll(focused).toBe("incoming-popup");
      await p.keyboard.type("7");
      expect(await search.inputValue()).toBe("TV-104215");
    },
  );

  it("holds an Enter typed for another field, and Enter accepts only from the accept button", async () => {
    const live = evening();
    const p = await harness.open(deskScenario(live));
    await byTestId(p, "nav-orders").click();
    await byTestId(p, "orders-search").click();
    await p.keyboard.type("TV-10");

    const { popup, looked } = await arriveAndHold(p, live, order(ARRIVING));
    const focused = () => p.evaluate(() => document.activeElement?.getAttribute("data-testid"));
    // Tab stays in the pop-up, on its first stop; the Enter after it, within the pause, accepts
    // nothing, says why, and leaves the focus where the next Tab reaches accept again.
    await p.keyboard.press("Tab");
    expect(await focused()).toBe("incoming-accept");
    await p.keyboard.press("Enter");
    expect(await focused()).toBe("incoming-popup");
    expect(await byTestId(p, "incoming-held").isVisible()).toBe(true);
    expect(await calls(p, "accept_order")).toEqual([]);

    // Later, Enter on the pop-up itself still accepts nothing.
    await looked();
    await focusByHand(popup);
    expect(await focused()).toBe("incoming-popup");
    await p.keyboard.press("Enter");
    expect(await calls(p, "accept_order")).toEqual([]);
    expect(await popup.getAttribute("data-order-id")).toBe(ARRIVING.id);

    // Only with the focus on the accept button does Enter accept.
    await script(p, "accept_order", { ok: order({ ...ARRIVING, status: "CONFIRMED", updatedMinutesAgo: -0.1 }) });
    await p.keyboard.press("Tab");
    expect(await focused()).toBe("incoming-accept");
    await p.keyboard.press("Enter");
    await expect.poll(() => calls(p, "accept_order")).toEqual([{ orderId: ARRIVING.id }]);
  });
});

describe("the orders header", () => {
  it.each(SIZES)(
    "tells the ring that already plays as the orders screen is opened after its last word, at $width×$height",
    async (size) => {
      const live = evening();
      const p = await harness.open({ ...deskScenario(live), ring_state: { ok: { ringing: true, waiting: 10, enabled: true } } }, size);
      await byTestId(p, "orders-table").waitFor();
      await byTestId(p, "nav-orders").click();
      await expect.poll(() => byTestId(p, "ring-state").textContent()).toBe("Signal chalinmoqda — 10 ta buyurtma javob kutmoqda");
    },
  );

  it.each(SIZES)(
    "keeps every control where it was as the ring chip comes and a sound test plays and fails, at $width×$height",
    async (size) => {
      const live = evening();
      // The sound test plays for a moment before it answers that it could not.
      const p = await harness.open({ ...deskScenario(live), play_test_sound: { ok: false, afterMs: 1_500 } }, size);
      await byTestId(p, "nav-orders").click();
      await byTestId(p, "tab-PREPARING").click();
      await p.locator('[data-testid=order-card][data-order-id="QORN-7f3a21"]').click();
      // Where a hand that looked at the header before the first order waited would aim.
      const CONTROLS = ["orders-search", "sound-test", "orders-refresh", "tab-NEW", "tab-PREPARING"];
      const places = () => Promise.all(CONTROLS.map((id) => box(p, id)));
      const before = await places();
      const stayed = async () => expect(await places()).toEqual(before);
      await emit(p, "alert:ring", { ringing: true, waiting: 2, enabled: true });
      await byTestId(p, "ring-state").waitFor();
      expect(await byTestId(p, "ring-state").textContent()).toBe("Signal chalinmoqda — 2 ta buyurtma javob kutmoqda");

      const fitsAcross = async (testId: string) => {
        const b = await box(p, testId);
        expect(b.x + b.width, testId).toBeLessThanOrEqual(size.width);
      };
      const check = async () => {
        await stayed();
        for (const id of ["orders-refresh", "orders-search", "ring-state", "sound-test"]) await fitsAcross(id);
        // The subtitle reads as a sentence, not one word a line.
        expect((await box(p, "orders-subtitle")).width).toBeGreaterThan(300);
        // The detail keeps room for the order beside the list.
        expect((await box(p, "order-detail-scroll")).height).toBeGreaterThan(size.height * 0.3);
        expect((await box(p, "tab-NEW")).y - (await box(p, "orders-header")).y).toBeLessThan(150);
      };
      await check();
      await shot(p, "desk-orders-ringing");

      // A ring that cannot be heard says so, in the same place.
      await emit(p, "alert:sound", { audible: false, reason: "noDevice" });
      await expect
        .poll(() => byTestId(p, "ring-state").textContent())
        .toBe("Signal eshitilmaydi (ovoz qurilmasi topilmadi) — 2 ta buyurtma javob kutmoqda");
      await check();
      // While the test plays its button says so in the same place, and its failure says so beside
      // it: still nothing moves.
      await byTestId(p, "sound-test").click();
      await p.locator("[data-testid=sound-test]:disabled").waitFor();
      expect(await p.getByRole("button", { name: "Chalinmoqda…" }).count()).toBe(1);
      await check();
      await p.getByText("Linux ovozni chala olmadi — audio qurilmani tekshiring.").waitFor();
      await check();
      await byTestId(p, "orders-refresh").click();
      await shot(p, "desk-orders-unheard");
    },
  );
});

/** Desktop notifications with no notification server on the desktop. */
const NO_SERVER: NotificationStatus = { setting: "disabledForUser", server: "absent" };

describe("the settings' app tab", () => {
  it.each(SIZES)("leaves no hole under the sound card and tells what cannot work at $width×$height", async (size) => {
    const p = await harness.open(
      {
        ...deskScenario(evening()),
        notifications_status: { ok: NO_SERVER },
        play_test_sound: { ok: false },
      },
      size,
    );
    await byTestId(p, "nav-settings").click();
    await byTestId(p, "settings-tabs-app").click();
    await expect
      .poll(() => byTestId(p, "settings-notifications-status").textContent())
      .toBe(
        "Bu kompyuterda bildirishnoma xizmati ishlamayapti, shuning uchun bildirishnomalar chiqmaydi. Yangi buyurtma ilova oynasida va ovoz bilan bildiriladi.",
      );
    const sound = await box(p, "settings-sound");
    const below = await box(p, size.width >= 1280 ? "settings-about" : "settings-notifications");
    expect(below.y - (sound.y + sound.height)).toBeLessThanOrEqual(16.5);

    await emit(p, "alert:sound", { audible: false, reason: "noServer" });
    await byTestId(p, "settings-sound-unheard").waitFor();
    await byTestId(p, "settings-sound-test").click();
    expect(await byTestId(p, "settings-sound-test-failed").textContent()).toBe("Linux ovozni chala olmadi — audio qurilmani tekshiring.");
    await shot(p, "desk-settings-app-unheard");
  });
});

describe("the first moments after sign-in", () => {
  it("show placeholders for what is not answered yet, also once the first page is pushed", async () => {
    const live = evening();
    const p = await harness.open({
      ...deskScenario(live),
      get_restaurant_state: { pending: true },
      get_restaurant_summary: { pending: true },
      list_orders: { pending: true },
    });
    await byTestId(p, "dashboard").waitFor();
    await byTestId(p, "open-orders-count-loading").waitFor();
    await emit(p, "orders:page", page(live));
    await expect.poll(() => byTestId(p, "open-orders-count").textContent()).toBe("5");
    expect(await byTestId(p, "restaurant-name").textContent()).toBe("…");
    expect(await byTestId(p, "topbar-state-loading").count()).toBe(1);
    for (const tile of ["stat-today-orders", "stat-today-revenue", "stat-new"]) {
      expect(await byTestId(p, tile).getAttribute("aria-busy")).toBe("true");
    }
    await shot(p, "desk-dashboard-first-moments");
  });
});
