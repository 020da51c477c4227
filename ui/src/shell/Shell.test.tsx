import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import App from "../App";
import type { PanelState, SessionInfo } from "../ipc";
import { SessionProvider } from "../session/SessionProvider";
import { apiFailure, deferred, installFakeShell, type Answer } from "../test/fakeShell";
import { APP_INFO, panel, session } from "../test/fixtures";
import { makeOrder, ordersPage } from "../test/orders";
import { preloadScreens } from "./sections";
import { Sidebar } from "./Sidebar";
import { advance, flush, mouseClick, settle, tick } from "../test/act";
import { ASK_AFTER_END_MS } from "./useSessionEnd";
import { sayKeyNote, type KeyNote } from "../lib/keyNote";
import { tabTo } from "../test/afterAClose";

function setWidth(width: number) {
  Object.defineProperty(window, "innerWidth", { configurable: true, writable: true, value: width });
}

afterEach(() => setWidth(1024));
// The screens kept in files of their own are read after the first paint, as the page does.
beforeAll(() => preloadScreens());

async function showShell(opts: { session?: SessionInfo; panel?: Answer; width?: number; extra?: Record<string, Answer> } = {}) {
  setWidth(opts.width ?? 1280);
  const shell = installFakeShell({
    app_info: APP_INFO,
    restore_session: opts.session ?? session(),
    get_restaurant_state: opts.panel ?? panel(),
    get_connection_status: { online: true, sse: "connected", lastSuccessAt: null, lastErrorKind: null },
    logout: null,
    ...opts.extra,
  });
  render(
    <SessionProvider>
      <App />
    </SessionProvider>,
  );
  await flush();
  return shell;
}

const navEntries = () =>
  within(screen.getByRole("navigation", { name: "Asosiy bo'limlar" }))
    .getAllByRole("button")
    .map((b) => b.dataset["testid"]);

describe("Layout: the compact rule", () => {
  it.each([
    [1199, true, "0.2.7"],
    [1200, false, "Versiya 0.2.7"],
  ])("at %i px compact is %s", async (width, compact, versionLine) => {
    await showShell({ width });
    expect(screen.getByTestId("sidebar")).toHaveAttribute("data-compact", String(compact));
    expect(screen.queryByText("Boshqaruv paneli", { selector: "nav span:not(.sr-only)" }) === null).toBe(compact);
    expect(screen.getByTestId("sidebar-version")).toHaveTextContent(new RegExp(`^${versionLine}$`));
  });

  it("follows the window as it is resized", async () => {
    await showShell({ width: 1280 });
    act(() => {
      setWidth(1100);
      window.dispatchEvent(new Event("resize"));
    });
    expect(screen.getByTestId("sidebar")).toHaveAttribute("data-compact", "true");
    act(() => {
      setWidth(1200);
      window.dispatchEvent(new Event("resize"));
    });
    expect(screen.getByTestId("sidebar")).toHaveAttribute("data-compact", "false");
  });
});

describe("Sidebar", () => {
  it.each([
    ["MANAGER", ["nav-dashboard", "nav-orders", "nav-menu", "nav-reports", "nav-employees", "nav-settings"]],
    ["STAFF", ["nav-dashboard", "nav-orders", "nav-menu", "nav-settings"]],
  ] as const)("shows a %s its sections", async (role, entries) => {
    await showShell({ session: session(role) });
    expect(navEntries()).toEqual(entries);
  });

  it.each([
    ["nav-orders", "orders-screen"],
    ["nav-menu", "menu-screen"],
    ["nav-reports", "reports-screen"],
    ["nav-employees", "staff-screen"],
    ["nav-settings", "settings-screen"],
    ["nav-dashboard", "dashboard"],
  ])("%s shows %s in the main area", async (button, screenId) => {
    await showShell({ extra: { get_settings: { soundEnabled: true } } });
    fireEvent.click(screen.getByTestId(button));
    expect(within(document.getElementById("main") as HTMLElement).getByTestId(screenId)).toBeInTheDocument();
  });

  it("moves between sections and flags the current one", async () => {
    await showShell();
    expect(screen.getByTestId("nav-dashboard")).toHaveAttribute("aria-current", "page");
    fireEvent.click(screen.getByTestId("nav-settings"));
    expect(screen.getByTestId("settings-screen")).toBeInTheDocument();
    expect(screen.getByTestId("nav-settings")).toHaveAttribute("aria-current", "page");
    expect(screen.getByTestId("nav-dashboard")).not.toHaveAttribute("aria-current");
  });

  it.each([
    [false, 3, "Buyurtmalar, 3 ta yangi buyurtma"],
    [true, 3, "Buyurtmalar, 3 ta yangi buyurtma"],
    [false, 0, "Buyurtmalar"],
    [true, 0, "Buyurtmalar"],
  ])("compact %s, with %i waiting orders the orders button is named %j and the count is said", (compact, waiting, name) => {
    render(<Sidebar compact={compact} role="STAFF" active="dashboard" version="" waiting={waiting} onNavigate={() => {}} />);
    const orders = screen.getByRole("button", { name });
    expect(orders).toHaveAttribute("data-testid", "nav-orders");
    const badge = screen.queryByTestId("nav-orders-badge");
    // The count is said once, in the name and as a status when it changes; the badge only shows it.
    expect(screen.getByRole("status")).toHaveTextContent(waiting > 0 ? `${waiting} ta yangi buyurtma` : /^$/);
    if (waiting === 0) {
      expect(badge).not.toBeInTheDocument();
      expect(orders).not.toHaveAttribute("title");
    } else {
      expect(badge).toHaveTextContent(String(waiting));
      expect(badge).toHaveAttribute("aria-hidden", "true");
      if (!compact) expect(orders).toHaveAttribute("title", "3 ta yangi buyurtma");
    }
  });

  it("compact, names a section beside its icon while the pointer is on it, with the waiting orders", () => {
    render(<Sidebar compact role="STAFF" active="dashboard" version="" waiting={2} onNavigate={() => {}} />);
    const orders = screen.getByTestId("nav-orders");
    expect(orders).not.toHaveAttribute("title");
    expect(screen.queryByRole("tooltip")).not.toBeInTheDocument();
    fireEvent.mouseEnter(orders);
    expect(screen.getByRole("tooltip")).toHaveTextContent(/^Buyurtmalar2 ta yangi buyurtma$/);
    fireEvent.mouseLeave(orders);
    expect(screen.queryByRole("tooltip")).not.toBeInTheDocument();
    fireEvent.mouseEnter(screen.getByTestId("nav-dashboard"));
    expect(screen.getByRole("tooltip")).toHaveTextContent(/^Boshqaruv paneli$/);
  });

  it("without a version names the product's platform, or a dash when compact", () => {
    const { rerender } = render(<Sidebar compact={false} role="STAFF" active="x" version="" waiting={0} onNavigate={() => {}} />);
    expect(screen.getByTestId("sidebar-version")).toHaveTextContent("Linux uchun restoran paneli");
    rerender(<Sidebar compact role="STAFF" active="x" version="" waiting={0} onNavigate={() => {}} />);
    expect(screen.getByTestId("sidebar-version")).toHaveTextContent(/^—$/);
  });
});

describe("manager-only sections", () => {
  it.each([
    ["reports", "reports-manager-only"],
    ["employees", "staff-manager-only"],
  ])("%s refuses a staff user without loading anything", async (section, testId) => {
    const { ReportsScreen } = await import("../reports/ReportsScreen");
    const { StaffScreen } = await import("../staff/StaffScreen");
    const Screen = section === "reports" ? ReportsScreen : StaffScreen;
    render(<Screen role="STAFF" />);
    expect(screen.getByTestId(testId)).toHaveTextContent("Bu bo'lim faqat restoran rahbari uchun.");
  });
});

describe("Topbar", () => {
  it("names the restaurant, the user and the role", async () => {
    await showShell({ session: session("STAFF", { fullName: "" }) });
    expect(screen.getByTestId("restaurant-name")).toHaveTextContent("Sayqal Osh Markazi");
    expect(screen.getByTestId("topbar")).toHaveTextContent("u-1 · Kassir / xodim");
    expect(screen.getByTestId("role-label")).toHaveTextContent("Kassir / xodim");
  });

  it("shows … while the state loads and — when it has no name", async () => {
    const state = deferred<PanelState>();
    await showShell({ panel: () => state.promise });
    expect(screen.getByTestId("restaurant-name")).toHaveTextContent(/^…$/);
    expect(screen.queryByTestId("open-state")).not.toBeInTheDocument();
    expect(screen.getByTestId("topbar-state-loading")).toBeInTheDocument();
    await settle(() => state.resolve(panel({ name: "" })));
    expect(screen.getByTestId("restaurant-name")).toHaveTextContent(/^—$/);
  });

  it("shows — when the state cannot be loaded", async () => {
    await showShell({ panel: apiFailure("server") });
    expect(screen.getByTestId("restaurant-name")).toHaveTextContent(/^—$/);
  });

  it.each([
    [{ availability: null, acceptingOrders: true }, null, "Buyurtmalar qabul qilinmoqda"],
    [{ availability: "CLOSED", acceptingOrders: false }, "Ish vaqtidan tashqari", "Buyurtmalar qabul qilinmayapti"],
    [{ availability: "UNAVAILABLE", acceptingOrders: false }, "Markaziy Admin o'chirgan", "Buyurtmalar qabul qilinmayapti"],
  ])("shows the state %j", async (overrides, availabilityChip, accepting) => {
    await showShell({ panel: panel(overrides) });
    const bar = screen.getByTestId("topbar");
    if (availabilityChip) expect(bar).toHaveTextContent(availabilityChip);
    expect(screen.getByTestId("accepting")).toHaveTextContent(accepting);
  });

  it("goes back to the login screen when the state request finds the session lost", async () => {
    await showShell({ panel: apiFailure("unauthorized") });
    expect(screen.queryByTestId("topbar")).not.toBeInTheDocument();
    expect(screen.getByTestId("login-expired")).toBeInTheDocument();
  });

  it.each([
    [95, "Sessiya: 1 soat 35 daq qoldi", false],
    [30, "Sessiya: 30 daq qoldi", true],
    [-5, "Sessiya: 0 daq qoldi", true],
  ])("a session ending in %i minutes", async (minutes, text, close) => {
    const now = Date.parse("2024-05-01T10:00:00Z");
    vi.useFakeTimers({ now });
    await showShell({ session: session("MANAGER", { expiresAt: new Date(now + minutes * 60_000).toISOString() }) });
    const left = screen.getByTestId("session-left");
    expect(left).toHaveTextContent(text);
    if (close) expect(left).toHaveAttribute("title", "Sessiya tez orada tugaydi — qayta kirish so'raladi");
    else expect(left).not.toHaveAttribute("title");
  });

  it("asks the platform as soon as the session's time is up, and shows the login screen on its answer", async () => {
    const now = Date.parse("2024-05-01T10:00:00Z");
    vi.useFakeTimers({ now });
    const end = now + 10_000;
    // The platform ends the session at its time, as it does.
    const listOrders = () => (Date.now() < end ? Promise.resolve(ordersPage([])) : apiFailure("unauthorized")());
    await showShell({ session: session("MANAGER", { expiresAt: new Date(end).toISOString() }), extra: { list_orders: listOrders } });
    await advance(10_000 + ASK_AFTER_END_MS - 1);
    expect(screen.getByTestId("topbar")).toBeInTheDocument();
    await advance(1);
    expect(screen.queryByTestId("topbar")).not.toBeInTheDocument();
    expect(screen.getByTestId("login-expired")).toBeInTheDocument();
  });

  it("counts the session down as each of its minutes runs out", async () => {
    const now = Date.parse("2024-05-01T10:00:00Z");
    vi.useFakeTimers({ now });
    await showShell({ session: session("MANAGER", { expiresAt: new Date(now + 31 * 60_000).toISOString() }) });
    const left = screen.getByTestId("session-left");
    expect(left).toHaveTextContent("31 daq");
    tick(10);
    expect(left).toHaveTextContent("30 daq");
    expect(left).toHaveAttribute("title");
    tick(59_980);
    expect(left).toHaveTextContent("30 daq");
    tick(20);
    expect(left).toHaveTextContent("29 daq");
  });

  // The top bar's "Chiqish" and the profile tab's ask the same question.
  const openers = [
    ["the top bar", async () => {}, "logout"],
    [
      "the profile tab",
      async () => {
        fireEvent.click(screen.getByTestId("nav-settings"));
        fireEvent.click(await screen.findByTestId("settings-tabs-profile"));
      },
      "settings-logout",
    ],
  ] as const;

  it.each(openers)(
    "from %s, asks once with the focus on cancel, naming the waiting orders, and gives the focus back",
    async (_, reach, opener) => {
      const waiting = [makeOrder({ id: "QORN-w1", status: "PENDING" }), makeOrder({ id: "QORN-w2", status: "PENDING" })];
      const shell = await showShell({ extra: { list_orders: ordersPage(waiting), get_settings: { soundEnabled: true } } });
      await reach();
      const button = screen.getByTestId(opener);
      tabTo(button);
      fireEvent.click(button);
      const question = screen.getByRole("dialog", { name: "Tizimdan chiqasizmi?" });
      expect(question).toHaveTextContent("Yangi buyurtmalar ovozi to'xtaydi.");
      expect(within(question).getByTestId("logout-waiting")).toHaveTextContent(
        "2 ta yangi buyurtma kutmoqda — chiqsangiz, signal to'xtaydi.",
      );
      expect(within(question).getByRole("button", { name: "Bekor qilish" })).toHaveFocus();

      // Escape closes it, as cancel does, and the focus is back on the button that asked.
      fireEvent.keyDown(document, { key: "Escape" });
      expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
      await flush();
      expect(button).toHaveFocus();
      mouseClick(button);
      fireEvent.click(screen.getByRole("button", { name: "Bekor qilish" }));
      await flush();
      expect(button).toHaveFocus();
      expect(shell.calls("logout")).toHaveLength(0);
    },
  );

  it("signs out only when confirmed, its buttons disabled and Escape ignored meanwhile", async () => {
    const logout = deferred();
    const shell = await showShell({ extra: { logout: () => logout.promise } });
    fireEvent.click(screen.getByTestId("logout"));
    expect(screen.queryByTestId("logout-waiting")).not.toBeInTheDocument();
    fireEvent.click(screen.getByTestId("logout-question-confirm"));
    expect(shell.calls("logout")).toHaveLength(1);
    expect(screen.getByTestId("logout-question-confirm")).toBeDisabled();
    expect(screen.getByTestId("logout-question-cancel")).toBeDisabled();
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.getByTestId("logout-question")).toBeInTheDocument();

    await settle(() => logout.resolve(null));
    expect(screen.queryByTestId("topbar")).not.toBeInTheDocument();
    expect(screen.getByTestId("login-screen")).toBeInTheDocument();
    expect(screen.queryByTestId("login-expired")).not.toBeInTheDocument();
  });
});

describe("StatusBar", () => {
  it.each([
    [{ online: true, sse: "connected" }, "yangilanish: jonli + har 30 soniyada tekshiruv"],
    [{ online: true, sse: "reconnecting" }, "jonli aloqa yo'q — har 10 soniyada so'raladi"],
    [{ online: false, sse: "reconnecting" }, null],
  ])("with %j shows the poll hint %s", async (status, hint) => {
    // Offline is what the board concludes when none of its loads got an answer.
    await showShell({
      ...(!status.online && { panel: apiFailure("network") }),
      extra: {
        get_connection_status: { ...status, lastSuccessAt: null, lastErrorKind: null },
        ...(!status.online && { get_restaurant_summary: apiFailure("timeout"), list_orders: apiFailure("network") }),
      },
    });
    if (hint) expect(screen.getByTestId("poll-hint")).toHaveTextContent(hint);
    else {
      expect(screen.queryByTestId("poll-hint")).not.toBeInTheDocument();
      expect(screen.getByTestId("net-status")).toHaveTextContent("Internet uzilgan");
    }
  });

  it("follows the live state the native side reports", async () => {
    const shell = await showShell();
    act(() => shell.emit("live:status", "reconnecting"));
    expect(screen.getByTestId("sse-status")).toHaveTextContent("Qayta ulanmoqda…");
    act(() => shell.emit("connection:status", { online: false, sse: "reconnecting", lastSuccessAt: null, lastErrorKind: null }));
    expect(screen.getByTestId("net-status")).toBeInTheDocument();
  });

  it("turns the sync text stale the moment the second whole minute since the data is past", async () => {
    vi.useFakeTimers({ now: Date.parse("2024-05-01T10:00:00Z") });
    await showShell();
    const sync = screen.getByTestId("last-sync");
    expect(sync).toHaveTextContent("So'nggi sinxron: hozirgina");
    // The data came in within the first second.
    tick(59_000);
    expect(sync).toHaveTextContent("So'nggi sinxron: hozirgina");
    tick(1_010);
    expect(sync).toHaveTextContent("So'nggi sinxron: 1 daqiqa oldin");
    tick(58_990);
    expect(sync).toHaveTextContent("So'nggi sinxron: 1 daqiqa oldin");
    tick(1_010);
    expect(sync).toHaveTextContent("Ma'lumot 2 daqiqa oldin holatida — jonli emas");
  });

  it("shows the never-synced text before any data", async () => {
    await showShell({ panel: () => new Promise(() => {}) });
    expect(screen.getByTestId("last-sync")).toHaveTextContent("Hali sinxron bo'lmagan");
  });

  it.each([
    [APP_INFO, "Versiya 0.2.7", false],
    [{ ...APP_INFO, debug: true, apiBaseUrl: "http://localhost:8080" }, "DEBUG · http://localhost:8080", true],
  ])("shows the version and, in a debug build, the server", async (info, text, debug) => {
    await showShell({ extra: { app_info: info } });
    const bar = screen.getByTestId("statusbar");
    expect(bar).toHaveTextContent(text);
    expect(bar.textContent?.includes("DEBUG")).toBe(debug);
  });
});

describe("the note of a key kept from acting", () => {
  it.each<[KeyNote, string]>([
    [{ kind: "onLanding" }, "Tugma tanlanmagan: Tab yoki strelka bilan tanlang, so'ng Enter bosing."],
    [{ kind: "restFirst", control: "TAYYOR" }, "«TAYYOR» tanlandi: bir soniyadan so'ng Enter bosing."],
    [{ kind: "chooseFirst", control: "TAYYOR" }, "«TAYYOR» hali tanlanmagan: avval uni Tab bilan tanlang."],
    [{ kind: "chooseFirst", control: null }, "Bu joy hali tanlanmagan: avval tugmani Tab bilan tanlang."],
    [
      { kind: "otherKey", control: "Chop etish oynasi", pressed: "Enter", takes: " " },
      "«Chop etish oynasi» Enter tugmasini olmaydi: Probel bosing.",
    ],
  ])("%j reads %s, whole", async (note, text) => {
    await showShell();
    act(() => sayKeyNote(note, document.body));
    const said = screen.getByTestId("key-note");
    expect(said).toHaveTextContent(text);
    // Never cut: the note wraps within the status bar rather than end short of what to do.
    expect(said.closest("p")).not.toHaveClass("truncate");
  });
});

describe("the shell's life", () => {
  it("stops listening when the session ends", async () => {
    const shell = await showShell();
    expect(shell.listenerCount("live:status")).toBe(1);
    act(() => shell.emit("session:expired"));
    await flush();
    expect(screen.getByTestId("login-expired")).toBeInTheDocument();
    expect(shell.listenerCount("live:status")).toBe(0);
    expect(shell.listenerCount("connection:status")).toBe(0);
    expect(shell.listenerCount("session:expired")).toBe(1);
  });
});
