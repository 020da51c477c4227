import { act, fireEvent, screen } from "@testing-library/react";
import { Profiler } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { POLL_CONNECTED_MS } from "../board/boardRules";
import type { CurrentWeather } from "../ipc";
import { renderWithBoard } from "../test/board";
import { apiFailure, type Answer } from "../test/fakeShell";
import { panel, session } from "../test/fixtures";
import { CONNECTED, SUMMARY, makeOrder, ordersPage } from "../test/orders";
import { finance } from "../test/reports";
import { IncomingOrderPopup } from "../orders/popup/IncomingOrderPopup";
import { HAND_PAUSE_MS } from "../lib/handPause";
import { SoundOutputProvider } from "../settings/SoundOutputProvider";
import { resetLastWeather } from "../widgets/useWeather";
import { Dashboard, formatDay } from "./Dashboard";
import { advance, flush, settle, tick } from "../test/act";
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
        [
          makeOrder({ id: "a", status: "PENDING" }),
          makeOrder({ id: "b", status: "DELIVERED" }),
          makeOrder({ id: "c", status: "NO_COURIER" }),
        ],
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
    [
      "a partial failure",
      { get_restaurant_summary: apiFailure("server") },
      false,
      "partial-error",
      "Ba'zi ma'lumot yangilanmadi: Serverda xatolik.",
    ],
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
    // The order came 90 s before: its second minute is full 30 s after the start, and shows
    // with the clock's next tick.
    for (let second = 0; second < 20; second++) tick(1_000);
    expect(waited()).toBe("1 daq");
    tick(1_000);
    expect(waited()).toBe("2 daq");
    expect(changes.take()).toEqual({ "clock-time": 21, "clock-tavrena": 21, "order-row": 1 });
  });

  const WEATHER: CurrentWeather = {
    temperatureC: 21.5,
    feelsLikeC: 20.4,
    windKmh: 12.4,
    humidityPct: 38,
    condition: "partlyCloudy",
    isDay: true,
    observedAt: "2026-05-01T09:45:00Z",
    fetchedAt: "2026-05-01T09:58:00Z",
    provider: "visualcrossing",
    stale: false,
  };
  const WAITING = makeOrder({ id: "a", status: "PENDING", createdAt: "2026-05-01T10:01:00Z" });
  const COOKING = makeOrder({ id: "b", orderNumber: "TV-100002", status: "PREPARING", createdAt: "2026-05-01T09:50:00Z" });
  const ORDERS = [WAITING, COOKING];
  // Every answer is a fresh copy, as the bridge parses each one anew.
  const fresh = (value: unknown) => () => structuredClone(value);
  const ANSWERS: Record<string, Answer> = {
    get_restaurant_state: fresh(panel()),
    get_restaurant_summary: fresh(SUMMARY),
    list_orders: fresh(ordersPage(ORDERS, ["a"])),
    get_connection_status: fresh(CONNECTED),
    weather_current: fresh(WEATHER),
    finance_load: fresh(finance()),
  };

  /**
   * A manager's dashboard with two open orders, the weather and the balance,
   * brought to a moment just before the board's next poll, with the React
   * commits and the DOM changes counted from there on.
   */
  async function justBeforeThePoll() {
    resetLastWeather();
    // Half a second off the whole seconds, so the poll falls between two ticks of the clock.
    vi.useFakeTimers({ now: Date.parse("2026-05-01T10:05:10.500Z") });
    let commits = 0;
    const rendered = renderWithBoard(
      <Profiler id="dashboard" onRender={() => void commits++}>
        <Dashboard session={session("MANAGER")} />
      </Profiler>,
      ANSWERS,
    );
    await flush();
    expect(screen.getAllByTestId("order-row")).toHaveLength(2);
    expect(screen.getByTestId("weather-temp")).toHaveTextContent("22°C");
    expect(screen.getByTestId("balance-value")).toBeInTheDocument();
    // A second at a time, so that each tick of the clock is drawn as it comes.
    for (let waited = 0; waited < POLL_CONNECTED_MS - 1_000; waited += 1_000) tick(1_000);
    tick(900);
    const polls = rendered.shell.calls("list_orders").length;
    commits = 0;
    const changes = watchChanges(document.body);
    return {
      ...rendered,
      changes,
      commits: () => commits,
      /** Runs the poll (and nothing else) with these answers, and says whether it ran. */
      poll: async (answers: Record<string, Answer> = {}) => {
        for (const [command, answer] of Object.entries(answers)) rendered.shell.answer(command, answer);
        await advance(200);
        await flush();
        return rendered.shell.calls("list_orders").length === polls + 1;
      },
    };
  }

  it("draws nothing new when a poll's answers hold the same data: no change of the page", async () => {
    const { poll, changes, shell } = await justBeforeThePoll();
    expect(await poll()).toBe(true);
    for (const command of ["get_restaurant_state", "get_restaurant_summary", "get_connection_status"]) {
      expect(shell.calls(command).length).toBeGreaterThan(1);
    }
    expect(changes.take()).toEqual({});
  });

  it.each([
    ["a count of the day", { get_restaurant_summary: fresh({ ...SUMMARY, todayOrders: 13 }) }, "stat-today-orders-value", "13"],
    ["the restaurant's name", { get_restaurant_state: fresh(panel({ name: "Yangi Sayqal" })) }, "fact-restaurant", "Yangi Sayqal"],
    [
      "an order's total",
      { list_orders: fresh(ordersPage([WAITING, { ...COOKING, total: 99_000 }], ["a"])) },
      "orders-table",
      "99 000 so'm",
    ],
  ] as const)("draws a poll that changes %s, and only that", async (_, answers, testId, text) => {
    const { poll, commits, changes } = await justBeforeThePoll();
    expect(screen.getByTestId(testId)).not.toHaveTextContent(text);
    expect(await poll(answers)).toBe(true);
    expect(screen.getByTestId(testId)).toHaveTextContent(text);
    expect(commits()).toBeGreaterThan(0);
    expect(Object.keys(changes.take())).toEqual([testId === "orders-table" ? "order-row" : testId]);
  });

  // What the native side sends while an order waits, and what else may come meanwhile, none of it new.
  // A pushed page, and a connection word that nudges a refresh, are synchronisations: the board's
  // time of the last data moves, yet only what shows that time is drawn again (not the pop-up),
  // and nothing on the page changes.
  it.each([
    ["the ring's state", "alert:ring", { ringing: true, waiting: 1, enabled: true }],
    ["a ring that cannot be heard", "alert:sound", { audible: false, reason: "noServer" }],
    ["the same connection state", "connection:status", CONNECTED],
    ["the stream still connected", "live:status", "connected"],
    ["the same page pushed again", "orders:page", ordersPage(ORDERS, [])],
  ] as const)("with the pop-up open over it, %s each second changes nothing but the clock", async (_, event, payload) => {
    resetLastWeather();
    vi.useFakeTimers({ now: Date.parse("2026-05-01T10:05:10.500Z") });
    let popupCommits = 0;
    const { shell } = renderWithBoard(
      <SoundOutputProvider>
        <Dashboard session={session("MANAGER")} />
        <Profiler id="popup" onRender={() => void popupCommits++}>
          <IncomingOrderPopup />
        </Profiler>
      </SoundOutputProvider>,
      ANSWERS,
    );
    await flush();
    tick(HAND_PAUSE_MS);
    expect(screen.getByTestId("incoming-popup")).toHaveAttribute("data-ready", "true");
    // The first word of its kind may change what shows (the pop-up says once that the ring is not heard).
    await settle(() => shell.emit(event, structuredClone(payload)));
    tick(1_000);
    popupCommits = 0;
    const changes = watchChanges(document.body);
    for (let second = 0; second < 10; second++) {
      await settle(() => shell.emit(event, structuredClone(payload)));
      tick(1_000);
    }
    // A refresh a nudge asked for has been answered.
    await advance(0);
    expect(changes.take()).toEqual({ "clock-time": 10, "clock-tavrena": 10 });
    expect(popupCommits).toBe(0);
  });
});
