import { fireEvent, screen, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { PrintersResult, PrintPrefs } from "../ipc";
import { settle } from "../test/act";
import { renderWithBoard } from "../test/board";
import { apiFailure, deferred, type Answer } from "../test/fakeShell";
import { PrintSettings } from "./PrintSettings";
import { DEFAULT_PRINT_PREFS } from "./printRules";

const LISTING: PrintersResult = {
  printers: ["Bar58", "Kitchen", "Office-PDF", "Paused"],
  defaultPrinter: "Kitchen",
  statuses: [
    { name: "Bar58", state: "ready", filePrinter: false },
    { name: "Kitchen", state: "ready", filePrinter: false },
    { name: "Office-PDF", state: "ready", filePrinter: true },
    { name: "Paused", state: "paused", filePrinter: false },
  ],
};
const ROLL80 = { known: true, a4: true, mm80: true, mm58: false };

function renderSettings(answers: Record<string, Answer> = {}, prefs: PrintPrefs = DEFAULT_PRINT_PREFS) {
  let stored = prefs;
  return renderWithBoard(<PrintSettings />, {
    print_prefs: () => stored,
    settings_profile: apiFailure("notFound"),
    print_printers: LISTING,
    print_paper_support: ROLL80,
    print_set_prefs: ({ prefs: next }: { prefs?: unknown }) => (stored = next as PrintPrefs),
    ...answers,
  });
}

describe("PrintSettings", () => {
  it("names the default printer and tells its state", async () => {
    renderSettings();
    await waitFor(() => expect(screen.getByTestId("print-printer-status")).toHaveAttribute("data-state", "ready"));
    expect(screen.getByTestId("print-printer").querySelector("option")).toHaveTextContent("Tizimning standart printeri (Kitchen)");
    expect(screen.getByTestId("print-printer-status")).toHaveTextContent(/^Kitchen: tayyor \(CUPS ma'lumoti;/);
    expect(screen.queryByTestId("print-paper-warning")).toBeNull();
  });

  it("saves a printer chosen, warns of a paused one, of a file printer and of paper its driver lacks", async () => {
    const { shell } = renderSettings({
      print_paper_support: ({ printer }: { printer?: unknown }) =>
        printer === "Bar58" ? { known: true, a4: false, mm80: false, mm58: true } : ROLL80,
    });
    await screen.findByTestId("print-printer-status");
    fireEvent.change(screen.getByTestId("print-printer"), { target: { value: "Paused" } });
    await waitFor(() => expect(screen.getByTestId("print-printer-status")).toHaveAttribute("data-state", "paused"));
    expect(screen.getByTestId("print-printer-status")).toHaveTextContent("Paused: to'xtatilgan (pauza)");
    expect(screen.getByTestId("print-settings-status")).toHaveTextContent("Saqlandi");
    expect(shell.calls("print_set_prefs").at(-1)).toEqual({ prefs: { ...DEFAULT_PRINT_PREFS, printerName: "Paused" } });

    fireEvent.change(screen.getByTestId("print-printer"), { target: { value: "Office-PDF" } });
    expect(await screen.findByTestId("print-printer-file")).toBeInTheDocument();

    fireEvent.change(screen.getByTestId("print-printer"), { target: { value: "Bar58" } });
    expect(await screen.findByTestId("print-paper-warning")).toHaveTextContent(
      "Bar58 drayveri bu qog'oz o'lchamini ro'yxatida ko'rsatmaydi.",
    );
    fireEvent.click(screen.getByTestId("print-paper-58"));
    await waitFor(() => expect(screen.queryByTestId("print-paper-warning")).toBeNull());
  });

  it("keeps a printer that is gone first in the list, says so and does not judge its paper", async () => {
    renderSettings(
      { print_paper_support: { known: false, a4: false, mm80: false, mm58: false } },
      {
        ...DEFAULT_PRINT_PREFS,
        printerName: "Old-Epson",
        paper: "58",
      },
    );
    expect(await screen.findByTestId("print-printer-missing")).toHaveTextContent(
      "Old-Epson bu kompyuterda topilmadi. Boshqa printer tanlang.",
    );
    const options = Array.from(screen.getByTestId("print-printer").querySelectorAll("option")).map((o) => o.value);
    expect(options).toEqual(["", "Old-Epson", "Bar58", "Kitchen", "Office-PDF", "Paused"]);
    expect(screen.queryByTestId("print-paper-warning")).toBeNull();
    expect(screen.queryByTestId("print-printer-status")).toBeNull();
  });

  it("says when the computer has no printer, also when the list cannot be had", async () => {
    renderSettings({ print_printers: apiFailure("invalid") });
    expect(await screen.findByText("Kompyuterda printer topilmadi.")).toBeInTheDocument();
    expect(screen.getByTestId("print-printer").querySelector("option")).toHaveTextContent("Tizimning standart printeri");
  });

  it("shows a refused save and keeps what was stored; a change during a save is ignored", async () => {
    const refused = deferred();
    const { shell } = renderSettings({ print_set_prefs: () => refused.promise });
    await screen.findByTestId("print-printer-status");
    fireEvent.click(screen.getByTestId("print-paper-A4"));
    fireEvent.click(screen.getByTestId("print-paper-58"));
    expect(shell.calls("print_set_prefs")).toHaveLength(1);
    expect(screen.getByTestId("print-printer")).toBeDisabled();
    await settle(() => refused.reject({ kind: "invalid", message: "Printer nomi noto'g'ri.", status: null, retryAfterSeconds: null }));
    expect(screen.getByTestId("print-settings-status")).toHaveTextContent("Printer nomi noto'g'ri.");
    expect(screen.getByTestId("print-paper-80")).toHaveAttribute("aria-checked", "true");
  });

  it("switches automatic printing and its kinds", async () => {
    const { shell } = renderSettings();
    await screen.findByTestId("print-printer-status");
    expect(screen.getByTestId("print-auto-kitchen")).toBeDisabled();
    fireEvent.click(screen.getByTestId("print-auto-toggle-on"));
    await waitFor(() => expect(screen.getByTestId("print-auto-kitchen")).toBeEnabled());
    fireEvent.click(screen.getByTestId("print-auto-receipt"));
    await waitFor(() => expect(screen.getByTestId("print-auto-receipt")).toBeChecked());
    expect(shell.calls("print_set_prefs").at(-1)).toEqual({
      prefs: { ...DEFAULT_PRINT_PREFS, autoPrint: true, autoReceipt: true },
    });
    fireEvent.click(screen.getByTestId("print-auto-toggle-off"));
    await waitFor(() => expect(screen.getByTestId("print-auto-receipt")).toBeDisabled());
    expect(screen.getByTestId("print-auto-receipt")).toBeChecked();
  });

  it("prints the sample as a test and names it so", async () => {
    const { shell } = renderSettings({
      print_begin: { outcome: "ready", jobId: "job1", reprint: true, printedBefore: 4 },
      print_run: { status: "printerUnavailable", printer: "Kitchen", printerState: "paperOut" },
      print_cancel: null,
    });
    await screen.findByTestId("print-printer-status");
    fireEvent.click(screen.getByTestId("print-test-kitchen"));
    await waitFor(() =>
      expect(screen.getByTestId("print-settings-status")).toHaveTextContent(
        "Chop etilmadi: Kitchen — qog'oz tugagan. Printerni tekshirib, qayta urinib ko'ring.",
      ),
    );
    expect(shell.calls("print_begin")).toEqual([{ orderId: "sample", kind: "kitchen", automatic: false }]);
  });
});
