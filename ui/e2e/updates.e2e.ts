import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { UpdateOffer, UpdateStatus } from "../src/ipc";
import type { Scenario } from "./bridge";
import { NOTIFYING, SHELL_ANSWERS, apiError, sessionFor } from "./fixtures";
import { byTestId, emitTo as emit, shot, useHarness } from "./harness";
import { ARRIVING, eveningOrders, order, page, summary, weather } from "./orders";

const harness = useHarness();

const OFFER: UpdateOffer = {
  version: "0.2.8",
  currentVersion: "0.2.7",
  notes: "Hisobotlar tezroq ochiladi.\nChek chop etish yaxshilandi.",
  date: "2026-12-10T09:00:00Z",
};

const STATUS: UpdateStatus = { enabled: true, channel: "stable", currentVersion: "0.2.7" };

const noneWaiting = () =>
  eveningOrders()
    .filter((plan) => plan.status !== "PENDING")
    .map((plan) => order({ ...plan, timeline: [{ status: plan.status, actorKind: "RESTAURANT", minutesAgo: plan.ageMinutes }] }));

function updaterScenario(role: "MANAGER" | "STAFF", orders = noneWaiting(), more: Scenario = {}): Scenario {
  return {
    ...SHELL_ANSWERS,
    restore_session: { ok: sessionFor(role) },
    get_restaurant_summary: { ok: summary() },
    list_orders: { ok: page(orders) },
    start_live_events: { ok: true },
    get_settings: { ok: { soundEnabled: true } },
    weather_current: { ok: weather() },
    diag_order_shown: { ok: null },
    notifications_status: { ok: NOTIFYING },
    update_status: { ok: STATUS },
    update_check: { ok: OFFER },
    ...more,
  };
}

async function openUpdates(p: Page) {
  await byTestId(p, "nav-settings").click();
  await byTestId(p, "settings-tabs-app").click();
  await byTestId(p, "update-available").waitFor();
}

describe("the updater card", () => {
  it("offers the update from the status bar's badge and shows the download's progress", async () => {
    const p = await harness().open(updaterScenario("MANAGER", noneWaiting(), { update_install: { pending: true } }));
    await byTestId(p, "update-badge").click();
    await byTestId(p, "update-available").waitFor();
    expect(await byTestId(p, "update-available").textContent()).toContain("Yangi versiya mavjud: 0.2.8");
    expect(await byTestId(p, "update-current").textContent()).toBe("0.2.7");
    await shot(p, "updates-offer");
    await byTestId(p, "update-install").click();
    await byTestId(p, "update-confirm").waitFor();
    await shot(p, "updates-confirm");
    await byTestId(p, "update-confirm-confirm").click();
    await byTestId(p, "update-progress").waitFor();
    await emit(p, "update://progress", { downloaded: 12_582_912, total: 31_457_280 });
    await expect.poll(() => byTestId(p, "update-progress").textContent()).toBe("Yuklab olinmoqda… 40%");
    await byTestId(p, "update-progress").scrollIntoViewIfNeeded();
    await shot(p, "updates-downloading");
  });

  it("blocks the install while a new order waits, and shows a refused install's reason", async () => {
    const waiting = [order({ ...ARRIVING, timeline: [{ status: "PENDING", actorKind: "CUSTOMER", minutesAgo: 1 }] })];
    const p = await harness().open(
      updaterScenario("STAFF", [...waiting, ...noneWaiting()], {
        update_install: {
          error: apiError(
            "invalid",
            "Yangilanish fayli raqamli imzodan o'tmadi va o'rnatilmadi. Ilova eski versiyada ishlashda davom etadi.",
          ),
        },
      }),
    );
    await openUpdates(p);
    expect(await byTestId(p, "update-pending-block").textContent()).toBe(
      "Yangi buyurtmalar kutilmoqda. Avval ularga javob bering, keyin yangilang.",
    );
    expect(await byTestId(p, "update-install").isDisabled()).toBe(true);
    expect(await byTestId(p, "update-channel").textContent()).toBe("Barqaror");
    await byTestId(p, "update-install").scrollIntoViewIfNeeded();
    await shot(p, "updates-blocked-staff");
    await emit(p, "orders:page", page(noneWaiting()));
    await expect.poll(() => byTestId(p, "update-install").isDisabled()).toBe(false);
    await byTestId(p, "update-install").click();
    await byTestId(p, "update-confirm-confirm").click();
    await expect.poll(() => byTestId(p, "update-error").textContent()).toContain("raqamli imzodan o'tmadi");
    await byTestId(p, "update-error").scrollIntoViewIfNeeded();
    await shot(p, "updates-refused");
  });

  it("says the program is up to date after a check that found nothing", async () => {
    const p = await harness().open(updaterScenario("MANAGER", noneWaiting(), { update_check: { ok: null } }));
    await byTestId(p, "nav-settings").click();
    await byTestId(p, "settings-tabs-app").click();
    await expect.poll(() => byTestId(p, "update-none").textContent()).toContain("Siz eng so'nggi versiyadasiz.");
    await shot(p, "updates-up-to-date");
  });
});
