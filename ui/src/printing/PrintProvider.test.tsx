import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { createRef, useEffect, useState, type ReactNode, type RefObject } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Order, PrintPrefs } from "../ipc";
import { flush, settle } from "../test/act";
import { renderWithBoard } from "../test/board";
import { apiFailure, deferred, type Answer } from "../test/fakeShell";
import { makeOrder, ordersPage } from "../test/orders";
import { PrintBar } from "./PrintBar";
import { usePrinting, type Printing } from "./PrintProvider";
import { DEFAULT_PRINT_PREFS } from "./printRules";

const AUTO: PrintPrefs = { ...DEFAULT_PRINT_PREFS, printerName: "Kitchen", autoPrint: true, autoReceipt: true };

/** A native side that opens job1, job2, … and prints every ticket on "Kitchen". */
function printingAnswers(prefs: PrintPrefs = DEFAULT_PRINT_PREFS): Record<string, Answer> {
  let job = 0;
  return {
    print_prefs: prefs,
    settings_profile: { phone: "+998 71 200 00 00", address: "Chilonzor 1" },
    print_begin: () => ({ outcome: "ready", jobId: `job${++job}`, reprint: false, printedBefore: 0 }),
    print_run: { status: "sent", printer: "Kitchen", printerState: null },
    print_cancel: null,
    print_pdf_save: { outcome: "saved", path: "/home/k/TV-100001-Mijoz-cheki-2025-03-02.pdf", bytes: 1234 },
  };
}

/** Hands the print flow's latest value to the test. */
function Spy({ printingRef }: { printingRef: RefObject<Printing | null> }) {
  const printing = usePrinting();
  useEffect(() => {
    printingRef.current = printing;
  });
  return null;
}

function renderPrinting(answers: Record<string, Answer>, ui: ReactNode = null) {
  const printingRef = createRef<Printing>();
  const rendered = renderWithBoard(
    <>
      <Spy printingRef={printingRef} />
      {ui}
    </>,
    answers,
  );
  return {
    ...rendered,
    get printing(): Printing {
      if (!printingRef.current) throw new Error("the print flow is not rendered yet");
      return printingRef.current;
    },
  };
}

/** The board's next order list, as the live desk delivers it. */
function nextList(shell: ReturnType<typeof renderWithBoard>["shell"], orders: Order[]) {
  act(() => shell.emit("orders:page", ordersPage(orders)));
}

beforeEach(() => {
  // A ticket measures 120.4 mm in a window that lays it out.
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue({
    height: 120.4 / (25.4 / 96),
  } as DOMRect);
});
afterEach(() => vi.restoreAllMocks());

describe("the queue", () => {
  it("runs one print at a time, in call order, also after a failure", async () => {
    const answers = printingAnswers();
    const first = deferred();
    let runs = 0;
    answers.print_run = () => (++runs === 1 ? first.promise : { status: "sent", printer: "Kitchen", printerState: null });
    const view = renderPrinting(answers);
    const { shell } = view;
    await waitFor(() => expect(shell.calls("print_prefs")).toHaveLength(1));
    const order = makeOrder({ status: "CONFIRMED" });
    let a!: Promise<unknown>;
    let b!: Promise<unknown>;
    act(() => {
      a = view.printing.print(order, "kitchen");
      b = view.printing.savePdf(order, "receipt");
    });
    await waitFor(() => expect(shell.calls("print_run")).toHaveLength(1));
    expect(view.printing.activity).toBe("print");
    // The second waits: its job is not even opened.
    expect(shell.calls("print_begin")).toHaveLength(1);
    await settle(() => first.reject({ kind: "invalid", message: "Chop etish navbati eskirdi.", status: null, retryAfterSeconds: null }));
    await expect(a).resolves.toEqual({ kind: "failed" });
    expect(shell.calls("print_cancel")).toEqual([{ jobId: "job1" }]);
    await expect(b).resolves.toEqual({ kind: "pdfSaved", path: "/home/k/TV-100001-Mijoz-cheki-2025-03-02.pdf" });
    const saved = shell.calls("print_pdf_save")[0];
    expect(saved).toMatchObject({ jobId: "job2", kind: "receipt", orderLabel: "TV-100001" });
    expect(saved?.contentHeightMm).toBeCloseTo(120.4, 5);
    await waitFor(() => expect(view.printing.busy).toBe(false));
  });

  it("lays the ticket out for the print only, with the page of its measured height", async () => {
    const answers = printingAnswers();
    let during = null as { rule: string | undefined; printing: boolean; host: string } | null;
    answers.print_run = () => {
      during = {
        rule: document.getElementById("ticket-page")?.textContent ?? undefined,
        printing: document.documentElement.classList.contains("printing-ticket"),
        host: screen.getByTestId("ticket-host").textContent ?? "",
      };
      return { status: "sent", printer: "Kitchen", printerState: null };
    };
    const view = renderPrinting(answers);
    const { shell } = view;
    await waitFor(() => expect(shell.calls("print_prefs")).toHaveLength(1));
    let result: unknown;
    await act(async () => {
      result = await view.printing.print(makeOrder({ status: "CONFIRMED" }), "kitchen");
    });
    expect(result).toEqual({ kind: "sent", printer: "Kitchen" });
    const ran = shell.calls("print_run")[0];
    expect(ran?.jobId).toBe("job1");
    expect(ran?.contentHeightMm).toBeCloseTo(120.4, 5);
    expect(during).toMatchObject({ rule: "@media print { @page { size: 80mm 128mm; margin: 2mm; } }", printing: true });
    expect(during?.host).toContain("OSHXONA");
    // Afterwards the page prints as itself again.
    expect(document.getElementById("ticket-page")).toBeNull();
    expect(document.documentElement.classList.contains("printing-ticket")).toBe(false);
    expect(screen.getByTestId("ticket-host")).toBeEmptyDOMElement();
  });

  it("prints a sample under its own id and never as a reprint", async () => {
    const answers = printingAnswers();
    answers.print_begin = { outcome: "ready", jobId: "job9", reprint: true, printedBefore: 3 };
    let reprintShown: boolean | null = null;
    answers.print_run = () => {
      reprintShown = screen.queryByTestId("ticket-reprint") !== null;
      return { status: "sent", printer: null, printerState: null };
    };
    const view = renderPrinting(answers);
    const { shell } = view;
    await waitFor(() => expect(shell.calls("print_prefs")).toHaveLength(1));
    await act(async () => {
      await view.printing.print(makeOrder(), "receipt", { sample: true });
    });
    expect(shell.calls("print_begin")).toEqual([{ orderId: "sample", kind: "receipt", automatic: false }]);
    expect(reprintShown).toBe(false);
  });
});

describe("automatic printing", () => {
  it("prints the kitchen ticket and the receipt of an order taken on, once, with a toast", async () => {
    const waiting = makeOrder({ id: "o1", orderNumber: "TV-100001", status: "PENDING" });
    const answers = printingAnswers(AUTO);
    answers.list_orders = ordersPage([waiting]);
    const { shell } = renderPrinting(answers);
    await waitFor(() => expect(shell.calls("print_prefs")).toHaveLength(1));
    await waitFor(() => expect(shell.calls("list_orders").length).toBeGreaterThan(0));
    expect(shell.calls("print_begin")).toEqual([]);

    nextList(shell, [{ ...waiting, status: "CONFIRMED" }]);
    await waitFor(() => expect(shell.calls("print_run")).toHaveLength(2));
    expect(shell.calls("print_begin")).toEqual([
      { orderId: "o1", kind: "kitchen", automatic: true },
      { orderId: "o1", kind: "receipt", automatic: true },
    ]);
    await waitFor(() => expect(screen.getByTestId("module-toast")).toHaveTextContent("Avtomatik chop etildi: Mijoz cheki, TV-100001"));
    // The same list again prints nothing more.
    nextList(shell, [{ ...waiting, status: "CONFIRMED" }]);
    nextList(shell, [{ ...waiting, status: "PREPARING" }]);
    await flush();
    expect(shell.calls("print_begin")).toHaveLength(2);
  });

  it("stays quiet for a ticket printed before and moves on after a failure", async () => {
    const a = makeOrder({ id: "a", orderNumber: "TV-100001", status: "PENDING" });
    const b = makeOrder({ id: "b", orderNumber: "TV-100002", status: "PENDING" });
    const answers = printingAnswers({ ...AUTO, autoReceipt: false });
    answers.list_orders = ordersPage([a, b]);
    answers.print_begin = ({ orderId }: { orderId?: unknown }) =>
      orderId === "a"
        ? { outcome: "skipped", reason: "alreadyPrinted" }
        : { outcome: "ready", jobId: `job-${String(orderId)}`, reprint: false, printedBefore: 0 };
    answers.print_run = apiFailure("timeout");
    const { shell } = renderPrinting(answers);
    await waitFor(() => expect(shell.calls("print_prefs")).toHaveLength(1));
    await waitFor(() => expect(shell.calls("list_orders").length).toBeGreaterThan(0));
    nextList(shell, [
      { ...a, status: "CONFIRMED" },
      { ...b, status: "CONFIRMED" },
    ]);
    await waitFor(() => expect(shell.calls("print_cancel")).toEqual([{ jobId: "job-b" }]));
    await waitFor(() =>
      expect(screen.getByTestId("module-toast")).toHaveTextContent(
        "Avtomatik chop etilmadi: Oshxona cheki, TV-100002. «Chop etish» tugmasi bilan qayta urinib ko'ring.",
      ),
    );
    expect(shell.calls("print_run")).toHaveLength(1);
  });

  it("prints nothing while switched off or on the first list", async () => {
    const answers = printingAnswers(DEFAULT_PRINT_PREFS);
    answers.list_orders = ordersPage([makeOrder({ id: "c", status: "CONFIRMED" })]);
    const { shell } = renderPrinting(answers);
    await waitFor(() => expect(shell.calls("print_prefs")).toHaveLength(1));
    nextList(shell, [makeOrder({ id: "d", status: "PENDING" })]);
    nextList(shell, [makeOrder({ id: "d", status: "CONFIRMED" })]);
    await flush();
    expect(shell.calls("print_begin")).toEqual([]);
  });
});

describe("PrintBar", () => {
  it("prints, shows the result, and forgets it for another order", async () => {
    const answers = printingAnswers();
    function Detail() {
      const [order, setOrder] = useState(makeOrder({ id: "o1", status: "CONFIRMED" }));
      return (
        <>
          <button type="button" onClick={() => setOrder(makeOrder({ id: "o2", status: "CONFIRMED" }))}>
            next order
          </button>
          <PrintBar order={order} />
        </>
      );
    }
    const { shell } = renderPrinting(answers, <Detail />);
    await waitFor(() => expect(shell.calls("print_prefs")).toHaveLength(1));
    fireEvent.click(screen.getByTestId("print-kitchen"));
    expect(await screen.findByTestId("print-result")).toHaveTextContent(
      "Oshxona cheki printer navbatiga yuborildi (Kitchen). Qog'oz chiqqanini printerdan tekshiring.",
    );
    fireEvent.click(screen.getByTestId("pdf-receipt"));
    expect(await screen.findByText(/Mijoz cheki PDF saqlandi: \/home\/k\//)).toBeInTheDocument();
    fireEvent.click(screen.getByText("next order"));
    expect(screen.queryByTestId("print-result")).toBeNull();
  });

  it("is not shown for a rejected or cancelled order", () => {
    renderPrinting(printingAnswers(), <PrintBar order={makeOrder({ status: "REJECTED" })} />);
    expect(screen.queryByTestId("print-bar")).toBeNull();
  });

  it("keeps its buttons shut while another print runs and says what is going on", async () => {
    const answers = printingAnswers();
    const held = deferred();
    answers.print_run = () => held.promise;
    const view = renderPrinting(answers, <PrintBar order={makeOrder({ status: "CONFIRMED" })} />);
    const { shell } = view;
    await waitFor(() => expect(shell.calls("print_prefs")).toHaveLength(1));
    act(() => void view.printing.print(makeOrder(), "kitchen", { automatic: true }));
    await waitFor(() => expect(screen.getByTestId("print-progress")).toHaveTextContent("Chop etilmoqda…"));
    expect(screen.getByTestId("print-receipt")).toBeDisabled();
    expect(screen.getByTestId("print-via-dialog")).toBeEnabled();
    await settle(() => held.resolve({ status: "printerUnavailable", printer: "Kitchen", printerState: "paperOut" }));
    await waitFor(() => expect(screen.getByTestId("print-receipt")).toBeEnabled());
  });

  it("prints through the dialog without counting, and skips a ticket already printing", async () => {
    const answers = printingAnswers();
    const { shell } = renderPrinting(answers, <PrintBar order={makeOrder({ status: "CONFIRMED" })} />);
    await waitFor(() => expect(shell.calls("print_prefs")).toHaveLength(1));
    const printSpy = vi.spyOn(window, "print").mockImplementation(() => {
      window.dispatchEvent(new Event("afterprint"));
    });
    fireEvent.click(screen.getByTestId("print-via-dialog"));
    fireEvent.click(screen.getByTestId("print-receipt"));
    expect(await screen.findByTestId("print-result")).toHaveTextContent("Chop etish oynasi yopildi. Natijani printerdan tekshiring.");
    expect(printSpy).toHaveBeenCalledTimes(1);
    expect(shell.calls("print_run")).toEqual([]);
    expect(shell.calls("print_cancel")).toEqual([{ jobId: "job1" }]);

    shell.answer("print_begin", { outcome: "skipped", reason: "inProgress" });
    fireEvent.click(screen.getByTestId("print-kitchen"));
    await waitFor(() => expect(screen.getByTestId("print-result")).toHaveTextContent("Bu chek hozir chop etilmoqda."));
    expect(printSpy).toHaveBeenCalledTimes(1);
  });
});
