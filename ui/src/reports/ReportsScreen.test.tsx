import { act, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Report, ReportQuery } from "../ipc";
import { formatDateTime } from "../lib/format";
import { advance, flush, settle } from "../test/act";
import { renderWithBoard } from "../test/board";
import { apiFailure, deferred } from "../test/fakeShell";
import { finance, report } from "../test/reports";
import { useNavigation } from "../navigation/NavigationProvider";
import { PRINT_FALLBACK_MS, ReportsScreen } from "./ReportsScreen";
import { reportsTabIn, reportsTabLink } from "./reportsLink";

const periodOf = (args: unknown) => JSON.stringify((args as { query: ReportQuery }).query);

function showReports(answers: Record<string, unknown> = {}) {
  return renderWithBoard(<ReportsScreen role="MANAGER" />, {
    report_load: report(),
    finance_load: finance(),
    ...answers,
  });
}

const text = (id: string) => screen.getByTestId(id).textContent;

afterEach(() => vi.useRealTimers());

describe("ReportsScreen", () => {
  it("refuses anyone but a manager without asking anything", async () => {
    const { shell } = renderWithBoard(<ReportsScreen role="STAFF" />);
    await flush();
    expect(screen.getByTestId("reports-manager-only")).toHaveTextContent("Bu bo'lim faqat restoran rahbari uchun.");
    expect(shell.calls("report_load")).toEqual([]);
    expect(shell.calls("finance_load")).toEqual([]);
  });

  it("loads today's report and finance together and shows the overview", async () => {
    const { shell } = showReports();
    expect(screen.getByTestId("reports-loading")).toHaveAttribute("aria-busy", "true");
    await flush();
    expect(shell.calls("report_load")).toEqual([{ query: { preset: "today" } }]);
    expect(shell.calls("finance_load")).toEqual([{ query: { preset: "today" } }]);
    expect(text("reports-card-orders-value")).toBe("42");
    expect(text("reports-card-delivered-value")).toBe("36");
    expect(text("reports-card-closed-value")).toBe("4");
    expect(screen.getByTestId("reports-card-closed")).toHaveTextContent("Bekor 3 · Rad 1");
    expect(text("reports-card-takings-value")).toBe("2 980 000 so'm");
    expect(screen.getByTestId("reports-card-takings")).toHaveTextContent(
      "Taomlar 2 700 000 so'm · yetkazish 320 000 so'm · chegirma 40 000 so'm",
    );
    expect(text("reports-card-average-value")).toBe("82 778 so'm");
    expect(text("reports-period-line")).toBe(
      `01.05.2026 — 03.05.2026 · 3 kun · Toshkent vaqti · Hisoblangan: ${formatDateTime("2026-05-03T13:30:00Z")}`,
    );
    expect(screen.getByTestId("reports-timing")).toHaveTextContent("2,5 daq");
    expect(screen.getByTestId("reports-timing")).toHaveTextContent("ma'lumot yo'q");
    expect(screen.getByTestId("reports-cash")).toHaveTextContent("1 400 000 so'm");
    const days = within(screen.getByTestId("reports-days")).getAllByRole("row");
    expect(days).toHaveLength(4);
    expect(days[1]).toHaveTextContent("01.05.2026");
    expect(screen.getByTestId("reports-closed")).toHaveTextContent("Mijoz fikridan qaytdi2");
    expect(screen.queryByTestId("reports-empty")).not.toBeInTheDocument();
  });

  it("says when the period has no orders and shows no day table for a single day", async () => {
    showReports({
      report_load: report({
        totals: { orders: 0, delivered: 0, cancelled: 0, rejected: 0, noCourier: 0, active: 0 },
        days: [report().days[0]!],
        closed: { byActor: [], reasons: [] },
      }),
    });
    await flush();
    expect(screen.getByTestId("reports-empty")).toHaveTextContent("Bu davrda buyurtma yo'q.");
    expect(screen.queryByTestId("reports-days")).not.toBeInTheDocument();
    expect(screen.getByTestId("reports-closed")).toHaveTextContent("Bu davrda bekor yoki rad etilgan buyurtma yo'q.");
  });

  it("shows only the figures of the newest period chosen", async () => {
    const held = new Map<string, ReturnType<typeof deferred<Report>>>();
    const answer = (args: unknown) => {
      const d = deferred<Report>();
      held.set(periodOf(args), d);
      return d.promise;
    };
    showReports({ report_load: answer });
    await flush();
    fireEvent.click(screen.getByTestId("reports-period-yesterday"));
    fireEvent.click(screen.getByTestId("reports-period-today"));
    await flush();
    expect(screen.getByTestId("reports-period-today")).toHaveAttribute("aria-checked", "true");
    // The newest answers first, then the older ones: only "today" may stay on screen.
    await settle(() => held.get('{"preset":"today"}')!.resolve(report({ generatedAt: "2026-05-03T10:00:00Z" })));
    await settle(() =>
      held
        .get('{"preset":"yesterday"}')!
        .resolve(report({ totals: { ...report().totals, orders: 999 }, generatedAt: "2026-05-02T10:00:00Z" })),
    );
    expect(text("reports-card-orders-value")).toBe("42");
    expect(text("reports-period-line")).toContain(formatDateTime("2026-05-03T10:00:00Z"));
  });

  it("keeps the figures while a reload runs, pulsing the period line", async () => {
    const next = deferred<Report>();
    const { shell } = showReports();
    await flush();
    shell.answer("report_load", () => next.promise);
    fireEvent.click(screen.getByTestId("reports-period-last7"));
    await flush();
    expect(text("reports-card-orders-value")).toBe("42");
    expect(screen.getByTestId("reports-period-line")).toHaveClass("animate-pulse");
    await settle(() => next.resolve(report({ totals: { ...report().totals, orders: 7 } })));
    expect(text("reports-card-orders-value")).toBe("7");
    expect(screen.getByTestId("reports-period-line")).not.toHaveClass("animate-pulse");
    expect(shell.calls("finance_load").at(-1)).toEqual({ query: { preset: "last7" } });
  });

  it("checks a custom range before anything is asked", async () => {
    vi.useFakeTimers({ now: Date.parse("2024-06-01T10:00:00Z") });
    const { shell } = showReports();
    await flush();
    fireEvent.click(screen.getByTestId("reports-period-custom"));
    expect(screen.getByTestId("reports-period-custom")).toHaveAttribute("aria-checked", "true");
    expect(screen.getByTestId("reports-from")).toHaveValue("2024-06-01");
    expect(screen.getByTestId("reports-from")).toHaveAttribute("max", "2024-06-01");
    const cases: [string, string, string | null][] = [
      ["2024-01-01", "2024-04-02", "Davr 92 kundan oshmasin."],
      ["2024-05-05", "2024-05-04", "Tugash sanasi boshlanishdan oldin bo'lmasin."],
      ["2024-05-05", "2024-06-02", "Kelajakdagi sana tanlanmasin."],
      ["", "2024-05-05", "Ikkala sanani tanlang."],
      ["2024-01-01", "2024-04-01", null],
    ];
    for (const [from, to, message] of cases) {
      fireEvent.change(screen.getByTestId("reports-from"), { target: { value: from } });
      fireEvent.change(screen.getByTestId("reports-to"), { target: { value: to } });
      if (message === null) {
        expect(screen.queryByTestId("reports-range-error")).not.toBeInTheDocument();
        expect(screen.getByTestId("reports-show")).toBeEnabled();
      } else {
        expect(screen.getByTestId("reports-range-error")).toHaveTextContent(message);
        expect(screen.getByTestId("reports-show")).toBeDisabled();
      }
    }
    // Editing loads nothing; the submit does.
    expect(shell.calls("report_load")).toHaveLength(1);
    fireEvent.click(screen.getByTestId("reports-show"));
    await flush();
    expect(shell.calls("report_load").at(-1)).toEqual({ query: { from: "2024-01-01", to: "2024-04-01" } });
    // A preset closes the form, which keeps its dates for the next time.
    fireEvent.click(screen.getByTestId("reports-period-today"));
    expect(screen.queryByTestId("reports-custom")).not.toBeInTheDocument();
    fireEvent.click(screen.getByTestId("reports-period-custom"));
    expect(screen.getByTestId("reports-from")).toHaveValue("2024-01-01");
  });

  it("shows a failed load with its sentence and loads again from the error card", async () => {
    const { shell } = showReports({ finance_load: apiFailure("server") });
    await flush();
    expect(screen.getByTestId("reports-error")).toHaveTextContent("Serverda xatolik. Birozdan keyin qayta urining.");
    shell.answer("finance_load", finance());
    fireEvent.click(screen.getByTestId("reports-retry"));
    await flush();
    expect(screen.queryByTestId("reports-error")).not.toBeInTheDocument();
    expect(text("reports-card-orders-value")).toBe("42");
  });

  it("replaces shown figures with the error of a failed reload", async () => {
    const { shell } = showReports();
    await flush();
    shell.answer("report_load", apiFailure("invalid", { message: "Davr 92 kundan oshmasin." }));
    fireEvent.click(screen.getByTestId("reports-refresh"));
    await flush();
    expect(screen.getByTestId("reports-error")).toHaveTextContent("Davr 92 kundan oshmasin.");
    expect(screen.queryByTestId("reports-tab-body")).not.toBeInTheDocument();
  });

  it("ends the sign-in when the session is lost", async () => {
    const { probe } = showReports({ report_load: apiFailure("unauthorized") });
    await flush();
    expect(probe.sessionKind).toBe("signedOut");
  });

  it("shows the payment methods with their status and the pending refunds", async () => {
    showReports();
    await flush();
    fireEvent.click(screen.getByTestId("reports-tabs-methods"));
    const table = screen.getByTestId("reports-methods-table");
    expect(within(table).getAllByRole("row")).toHaveLength(5);
    expect(text("reports-method-status-cash")).toBe("Ishlamoqda");
    expect(text("reports-method-status-payme")).toBe("Ishlamoqda");
    expect(text("reports-method-status-click")).toBe("Hali ulanmagan");
    expect(text("reports-method-status-uzum")).toBe("Hali ulanmagan");
    expect(text("reports-refunds-pending")).toBe("Qaytarilgan: 2 · 30 000 so'm");
  });

  it("shows every integrated method as unknown without the switches, and no rows without the restaurant", async () => {
    const { shell } = showReports({ finance_load: finance({ paymentStatus: null }) });
    await flush();
    fireEvent.click(screen.getByTestId("reports-tabs-methods"));
    expect(text("reports-method-status-cash")).toBe("Holati noma'lum");
    expect(text("reports-method-status-uzum")).toBe("Hali ulanmagan");

    shell.answer("finance_load", finance({ restaurant: null }));
    shell.answer(
      "report_load",
      report({ money: { ...report().money, online: { ...report().money.online, refundsPending: { count: 0, amount: 0 } } } }),
    );
    fireEvent.click(screen.getByTestId("reports-refresh"));
    await flush();
    expect(within(screen.getByTestId("reports-methods-table")).getAllByRole("row")).toHaveLength(1);
    expect(screen.queryByTestId("reports-refunds-pending")).not.toBeInTheDocument();
    fireEvent.click(screen.getByTestId("reports-tabs-balance"));
    expect(screen.queryByTestId("reports-balance-box")).not.toBeInTheDocument();
    expect(screen.getByTestId("reports-ledger")).toBeInTheDocument();
    expect(screen.getByTestId("reports-rules")).toBeInTheDocument();
  });

  it("shows the balance, its figures and the ledger lines", async () => {
    showReports({ finance_load: finance({ restaurant: finance().restaurant && { ...finance().restaurant!, balance: -50_000 } }) });
    await flush();
    fireEvent.click(screen.getByTestId("reports-tabs-balance"));
    expect(text("reports-balance-value")).toBe("-50 000 so'm");
    expect(screen.getByTestId("reports-balance-value")).toHaveClass("text-danger");
    expect(screen.getByTestId("reports-balance-box")).toHaveTextContent("Balans manfiy — komissiya qarzi.");
    expect(screen.getByTestId("reports-balance-figures")).toHaveTextContent("Komissiya stavkasi12,5 %");
    expect(screen.getByTestId("reports-balance-figures")).toHaveTextContent("Hisob-kitob kutayotgan buyurtmalar6");
    const rows = within(screen.getByTestId("reports-ledger-table")).getAllByRole("row");
    expect(rows).toHaveLength(4);
    const commission = within(rows[1]!).getAllByRole("cell");
    expect(commission.map((c) => c.textContent)).toEqual([
      formatDateTime("2026-05-03T09:43:00Z"),
      "Komissiya",
      "TV-1042",
      "-11 250 so'm",
      "1 185 250 so'm",
      "—",
    ]);
    // The cell's own colour is its only one: the table's ink would win over it in the style sheet.
    expect(commission[3]).toHaveClass("text-danger");
    expect(commission[3]).not.toHaveClass("text-ink");
    expect(commission[4]).toHaveClass("text-ink");
    const topUp = within(rows[2]!).getAllByRole("cell");
    expect(topUp[2]).toHaveTextContent("—");
    expect(topUp[3]).toHaveClass("text-success-ink");
    expect(topUp[4]).toHaveTextContent("—");
    expect(topUp[5]).toHaveTextContent("Bank o'tkazmasi · Nilufar Saidova");
    expect(topUp[5]).toHaveAttribute("title", "Bank o'tkazmasi");
    expect(within(rows[3]!).getAllByRole("cell")[1]).toHaveTextContent("BONUS");
  });

  it("lists the dishes", async () => {
    showReports();
    await flush();
    fireEvent.click(screen.getByTestId("reports-tabs-dishes"));
    const rows = within(screen.getByTestId("reports-dishes-table")).getAllByRole("row");
    expect(rows[1]!).toHaveTextContent("Lavash tovuqli3025960 000 so'm");
  });

  it("starts on the tab the balance card asked for, once", async () => {
    function Host() {
      return useNavigation().section === "reports" ? <ReportsScreen role="MANAGER" /> : null;
    }
    const { probe } = renderWithBoard(<Host />, { report_load: report(), finance_load: finance() });
    act(() => probe.navigation.navigate("reports", reportsTabLink("balance")));
    await flush();
    expect(screen.getByTestId("reports-tabs-balance")).toHaveAttribute("aria-checked", "true");
    expect(reportsTabIn(probe.navigation.links)).toBeNull();
    // The next visit through the side navigation opens on the overview.
    act(() => probe.navigation.navigate("dashboard"));
    act(() => probe.navigation.navigate("reports"));
    await flush();
    expect(screen.getByTestId("reports-tabs-overview")).toHaveAttribute("aria-checked", "true");
  });
});

describe("export", () => {
  beforeEach(() => vi.useFakeTimers());

  it("saves the applied period's spreadsheet, tells where, and reveals it on request", async () => {
    const saved = deferred<unknown>();
    const { shell } = showReports({ report_export: () => saved.promise, report_reveal_export: null });
    await flush();
    fireEvent.click(screen.getByTestId("reports-period-last30"));
    await flush();
    fireEvent.click(screen.getByTestId("reports-export"));
    fireEvent.click(screen.getByTestId("reports-export"));
    expect(screen.getByTestId("reports-export")).toHaveTextContent("Yuklanmoqda…");
    expect(screen.getByTestId("reports-export")).toBeDisabled();
    await settle(() => saved.resolve({ fileName: "tavrena-hisobot (2).xlsx", folder: "/home/k/Downloads", bytes: 9000 }));
    expect(shell.calls("report_export")).toEqual([{ query: { preset: "last30" } }]);
    const toast = screen.getByTestId("module-toast");
    expect(toast).toHaveTextContent("Saqlandi: tavrena-hisobot (2).xlsx — «Yuklab olinganlar» papkasida");
    expect(toast).toHaveAttribute("data-tone", "success");
    fireEvent.click(screen.getByTestId("reports-reveal"));
    await flush();
    expect(shell.calls("report_reveal_export")).toEqual([{}]);
    expect(screen.getByTestId("module-toast")).toBeInTheDocument();
    await advance(8_900);
    expect(screen.getByTestId("module-toast")).toBeInTheDocument();
    await advance(200);
    expect(screen.queryByTestId("module-toast")).not.toBeInTheDocument();
  });

  it("shows a failed export's sentence without the reveal button for four seconds", async () => {
    const { probe } = showReports({ report_export: apiFailure("invalid", { message: "Faylni saqlab bo'lmadi." }) });
    await flush();
    fireEvent.click(screen.getByTestId("reports-export"));
    await flush();
    const toast = screen.getByTestId("module-toast");
    expect(toast).toHaveTextContent("Faylni saqlab bo'lmadi.");
    expect(toast).toHaveAttribute("data-tone", "danger");
    expect(screen.queryByTestId("reports-reveal")).not.toBeInTheDocument();
    expect(screen.getByTestId("reports-export")).toBeEnabled();
    await advance(4_100);
    expect(screen.queryByTestId("module-toast")).not.toBeInTheDocument();
    expect(probe.sessionKind).not.toBe("signedOut");
  });

  it("ignores a failed reveal", async () => {
    showReports({ report_export: { fileName: "r.xlsx", folder: "/d", bytes: 4 }, report_reveal_export: apiFailure("notFound") });
    await flush();
    fireEvent.click(screen.getByTestId("reports-export"));
    await flush();
    fireEvent.click(screen.getByTestId("reports-reveal"));
    await flush();
    expect(screen.getByTestId("module-toast")).toHaveTextContent("Saqlandi: r.xlsx");
  });
});

describe("printing", () => {
  beforeEach(() => vi.useFakeTimers());

  it("prints a copy of all four tabs and removes it after the print", async () => {
    const print = vi.spyOn(window, "print").mockImplementation(() => {
      // While the print runs, the copy is in the page.
      expect(screen.getByTestId("reports-print-area")).toBeInTheDocument();
    });
    showReports();
    await flush();
    fireEvent.click(screen.getByTestId("reports-print"));
    expect(print).toHaveBeenCalledTimes(1);
    const area = screen.getByTestId("reports-print-area");
    expect(area).toHaveClass("print-only");
    expect(area).toHaveTextContent("Tavrena — restoran hisoboti");
    for (const part of ["reports-overview", "reports-methods", "reports-balance", "reports-dishes"]) {
      expect(within(area).getByTestId(part)).toBeInTheDocument();
    }
    expect(screen.getByTestId("reports-print")).toBeDisabled();
    act(() => {
      window.dispatchEvent(new Event("afterprint"));
    });
    expect(screen.queryByTestId("reports-print-area")).not.toBeInTheDocument();
    expect(screen.getByTestId("reports-print")).toBeEnabled();
    print.mockRestore();
  });

  it("removes the copy a moment after the print call when the page reports no afterprint", async () => {
    const print = vi.spyOn(window, "print").mockImplementation(() => {});
    showReports();
    await flush();
    fireEvent.click(screen.getByTestId("reports-print"));
    await advance(PRINT_FALLBACK_MS - 50);
    expect(screen.getByTestId("reports-print-area")).toBeInTheDocument();
    await advance(100);
    expect(screen.queryByTestId("reports-print-area")).not.toBeInTheDocument();
    print.mockRestore();
  });
});
