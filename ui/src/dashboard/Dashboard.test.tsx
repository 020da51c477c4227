import { act, fireEvent, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { renderWithBoard } from "../test/board";
import { apiFailure } from "../test/fakeShell";
import { panel, session } from "../test/fixtures";
import { SUMMARY, makeOrder, ordersPage } from "../test/orders";
import { Dashboard, formatDay } from "./Dashboard";
import { flush, settle, tick } from "../test/act";
import { deferred } from "../test/fakeShell";
import { selectedOrderIn } from "../orders/orderLink";


describe("formatDay", () => {
  it.each([
    ["2026-05-01", "01.05.2026"],
    ["2026-5-1", "2026-5-1"],
    ["bugun", "bugun"],
    ["", ""],
  ])("%j → %j", (text, shown) => {
    expect(formatDay(text)).toBe(shown);
  });
});

describe("Dashboard", () => {
  it.each([
    ["MANAGER", SUMMARY, /^1\s250\s000 so'm$/],
    ["MANAGER", { ...SUMMARY, todayRevenue: undefined }, "restricted"],
    ["STAFF", SUMMARY, null],
  ] as const)("a %s with %j sees the revenue tile as %s", async (role, summary, revenue) => {
    renderWithBoard(<Dashboard session={session(role)} />, { get_restaurant_summary: summary, weather_current: apiFailure("network") });
    await flush();
    expect(screen.getByTestId("stat-today-orders")).toHaveTextContent("01.05.2026");
    if (revenue === null) expect(screen.queryByTestId("stat-today-revenue")).not.toBeInTheDocument();
    else if (revenue === "restricted")
      expect(screen.getByTestId("stat-today-revenue-restricted")).toHaveTextContent("Faqat restoran rahbari ko'radi");
    else expect(screen.getByTestId("stat-today-revenue-value").textContent).toMatch(revenue);
  });

  it("keeps its placeholders until the first answers arrive, also after a page pushed meanwhile", async () => {
    const summary = deferred();
    const list = deferred();
    const { shell } = renderWithBoard(<Dashboard session={session()} />, {
      get_restaurant_summary: () => summary.promise,
      list_orders: () => list.promise,
      weather_current: apiFailure("network"),
    });
    await flush();
    expect(screen.getByTestId("open-orders-count-loading")).toBeInTheDocument();
    expect(screen.queryByTestId("open-orders-count")).not.toBeInTheDocument();

    // The native watcher's first page comes before the summary is answered.
    act(() => shell.emit("orders:page", ordersPage([makeOrder({ id: "a", status: "PENDING" })])));
    expect(screen.getByTestId("open-orders-count")).toHaveTextContent("1");
    for (const tile of ["stat-today-orders", "stat-new", "stat-awaiting-courier"]) {
      expect(screen.getByTestId(tile)).toHaveAttribute("aria-busy", "true");
      expect(screen.queryByTestId(`${tile}-restricted`)).not.toBeInTheDocument();
    }

    await settle(() => {
      summary.resolve(SUMMARY);
      list.resolve(ordersPage([]));
    });
    expect(screen.getByTestId("stat-today-orders-value")).toHaveTextContent("12");
  });

  it("lists the open orders and opens one in the orders section", async () => {
    const { probe } = renderWithBoard(<Dashboard session={session()} />, {
      list_orders: ordersPage(
        [makeOrder({ id: "a", status: "PENDING" }), makeOrder({ id: "b", status: "DELIVERED" }), makeOrder({ id: "c", status: "NO_COURIER" })],
        ["a"],
      ),
      weather_current: apiFailure("network"),
    });
    await flush();
    const rows = screen.getAllByTestId("order-row");
    expect(rows.map((r) => r.getAttribute("data-order-id"))).toEqual(["a", "c"]);
    expect(rows.map((r) => r.getAttribute("data-new"))).toEqual(["true", null]);
    fireEvent.keyDown(rows[1] as HTMLElement, { key: "Enter" });
    expect(probe.navigation.section).toBe("orders");
    expect(selectedOrderIn(probe.navigation.links)).toBe("c");
  });

  const allFail = {
    get_restaurant_state: apiFailure("network"),
    get_restaurant_summary: apiFailure("network"),
    list_orders: apiFailure("network"),
  };
  it.each([
    ["offline after a sync", {}, true, "offline-banner", "Internet aloqasi yo'q. Ko'rsatilgan ma'lumot hozirgina holatida"],
    ["offline before any sync", allFail, false, "offline-banner", "Internet aloqasi yo'q. Server bilan hali bog'lanilmadi."],
    ["a partial failure", { get_restaurant_summary: apiFailure("server") }, false, "partial-error", "Ba'zi ma'lumot yangilanmadi: Serverda xatolik."],
  ])("%s shows its banner", async (_, answers, dropConnection, testId, text) => {
    const { shell } = renderWithBoard(<Dashboard session={session()} />, { weather_current: apiFailure("network"), ...answers });
    await flush();
    if (dropConnection) {
      act(() => shell.emit("connection:status", { online: false, sse: "reconnecting", lastSuccessAt: null, lastErrorKind: null }));
    }
    expect(screen.getByTestId(testId)).toHaveTextContent(text);
  });

  it("tells an inactive restaurant, a missing push set-up and the hours", async () => {
    renderWithBoard(<Dashboard session={session()} />, {
      get_restaurant_state: panel({ status: "SUSPENDED", pushEnabled: false, workingHours: " 09:00–23:00 " }),
      weather_current: apiFailure("network"),
    });
    await flush();
    expect(screen.getByText(/Restoran Markaziy Admin tomonidan o'chirilgan \(SUSPENDED\)/)).toBeInTheDocument();
    expect(screen.getByText(/Serverda push sozlanmagan/)).toBeInTheDocument();
    expect(screen.getByTestId("fact-hours")).toHaveTextContent("09:00–23:00Markaziy Admin belgilaydi");
    expect(screen.getByTestId("fact-role")).toHaveTextContent("Restoran rahbari");
  });
});

describe("the dashboard standing idle", () => {
  afterEach(() => vi.useRealTimers());

  /** The test ids of the elements whose content changed, one entry a change. */
  function watchChanges(root: Node) {
    const changed: string[] = [];
    const note = (records: MutationRecord[]) => {
      for (const r of records) {
        const at = r.target.nodeType === Node.TEXT_NODE ? r.target.parentElement : (r.target as Element);
        changed.push(at?.closest("[data-testid]")?.getAttribute("data-testid") ?? "?");
      }
    };
    const observer = new MutationObserver(note);
    observer.observe(root, { subtree: true, childList: true, characterData: true, attributes: true });
    return {
      /** The changes since the last call, counted by test id. */
      take() {
        note(observer.takeRecords());
        const counts: Record<string, number> = {};
        for (const id of changed.splice(0)) counts[id] = (counts[id] ?? 0) + 1;
        return counts;
      },
    };
  }

  it("changes only the two ticking times each second, and a waiting order's minutes as each one passes", async () => {
    const start = Date.parse("2026-05-01T10:00:00.400Z");
    vi.useFakeTimers({ now: start });
    const created = new Date(start - 90_000).toISOString();
    renderWithBoard(<Dashboard session={session()} />, {
      list_orders: ordersPage([makeOrder({ id: "a", status: "PENDING", createdAt: created })]),
      weather_current: apiFailure("network"),
    });
    await flush();
    const waited = () => screen.getByTestId("order-row").querySelectorAll("td")[3]?.textContent;
    expect(waited()).toBe("1 daq");
    const changes = watchChanges(document.body);
    for (let second = 0; second < 10; second++) tick(1_000);
    expect(changes.take()).toEqual({ "clock-time": 10, "clock-tavrena": 10 });
    // The order came 90 s before: its second minute is full 30 s after the start.
    for (let second = 0; second < 19; second++) tick(1_000);
    expect(waited()).toBe("1 daq");
    tick(1_010);
    expect(waited()).toBe("2 daq");
    expect(changes.take()).toEqual({ "clock-time": 20, "clock-tavrena": 20, "order-row": 1 });
  });
});
