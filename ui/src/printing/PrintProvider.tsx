// Owner of the print flow for the signed-in shell: the printing preferences, one queue for
// every print, the ticket host a ticket is laid out and measured in, and the tickets that
// print by themselves when an order is taken on.

import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { createPortal, flushSync } from "react-dom";
import { useBoard } from "../board/BoardProvider";
import { Toast, type ToastTone } from "../components/Toast";
import { translate } from "../i18n/translate";
import {
  commandApi,
  type Order,
  type PrintBeginResult,
  type PrintKind,
  type PrintPrefs,
} from "../ipc";
import { orderLabel } from "../lib/orderRules";
import {
  autoPrints,
  DEFAULT_PRINT_PREFS,
  pageRule,
  PX_TO_MM,
  statusMap,
  ticketName,
  type PrintResult,
  type StatusMap,
} from "./printRules";
import { Ticket, type TicketData } from "./Ticket";

export type PrintActivity = "print" | "pdf";

export interface PrintOptions {
  sample?: boolean;
  automatic?: boolean;
}

export interface Printing {
  prefs: PrintPrefs;
  /** Saves the whole record; resolves with what the native side stored, or rejects. */
  setPrefs: (prefs: PrintPrefs) => Promise<PrintPrefs>;
  /** Prints silently on the chosen printer; never rejects. */
  print: (order: Order, kind: PrintKind, options?: PrintOptions) => Promise<PrintResult>;
  /** Prints through the system's print dialog; never counted as printed. */
  printDialog: (order: Order, kind: PrintKind) => Promise<PrintResult>;
  /** Saves the ticket as a PDF where the person chooses; never rejects. */
  savePdf: (order: Order, kind: PrintKind, options?: { sample?: boolean }) => Promise<PrintResult>;
  busy: boolean;
  activity: PrintActivity | null;
}

const PrintingContext = createContext<Printing | null>(null);

export function usePrinting(): Printing {
  const printing = useContext(PrintingContext);
  if (!printing) throw new Error("usePrinting outside PrintProvider");
  return printing;
}

/** How long a font may take to be ready, and a frame at most, before the ticket is measured. */
export const FONT_WAIT_MS = 1500;
export const FRAME_WAIT_MS = 120;
/** How long a print through the system dialog may stay open before its job is let go. */
export const DIALOG_WAIT_MS = 600_000;

const SAMPLE_ID = "sample";
const SAMPLE_LABEL = "SINOV";
const PAGE_STYLE_ID = "ticket-page";
const PRINTING_CLASS = "printing-ticket";

function waitFonts(): Promise<void> {
  const fonts = (document as Document & { fonts?: { ready: Promise<unknown> } }).fonts;
  if (!fonts) return Promise.resolve();
  return Promise.race([fonts.ready.then(() => undefined), new Promise<void>((r) => setTimeout(r, FONT_WAIT_MS))]);
}

function nextFrame(): Promise<void> {
  return new Promise((resolve) => {
    let done = false;
    const finish = () => {
      if (done) return;
      done = true;
      resolve();
    };
    if (typeof requestAnimationFrame === "function") requestAnimationFrame(finish);
    setTimeout(finish, FRAME_WAIT_MS);
  });
}

function clearPageRule() {
  document.getElementById(PAGE_STYLE_ID)?.remove();
  document.documentElement.classList.remove(PRINTING_CLASS);
}

interface Profile {
  phone: string | null;
  address: string | null;
}

export function PrintProvider({ children }: { children: ReactNode }) {
  const board = useBoard();
  const [prefs, setPrefsState] = useState<PrintPrefs>(DEFAULT_PRINT_PREFS);
  const current = useRef<PrintPrefs>(DEFAULT_PRINT_PREFS);
  const [ticket, setTicket] = useState<TicketData | null>(null);
  const [profile, setProfile] = useState<Profile>({ phone: null, address: null });
  const [activity, setActivity] = useState<PrintActivity | null>(null);
  const [toast, setToast] = useState<{ message: string; tone: ToastTone } | null>(null);
  const queue = useRef<Promise<unknown>>(Promise.resolve());
  const previous = useRef<StatusMap | null>(null);
  const host = useRef<HTMLDivElement>(null);

  const keepPrefs = useCallback((next: PrintPrefs) => {
    current.current = next;
    setPrefsState(next);
  }, []);

  useEffect(() => {
    let live = true;
    commandApi
      .printPrefs()
      .then((p) => live && keepPrefs(p))
      .catch(() => {});
    commandApi
      .settingsProfile()
      .then((answer) => {
        const p = answer as Partial<Profile> | null;
        if (live && p) setProfile({ phone: p.phone ?? null, address: p.address ?? null });
      })
      .catch(() => {});
    return () => {
      live = false;
      clearPageRule();
    };
  }, [keepPrefs]);

  const setPrefs = useCallback(
    async (next: PrintPrefs) => {
      const stored = await commandApi.printSetPrefs(next);
      keepPrefs(stored);
      return stored;
    },
    [keepPrefs],
  );

  /** Runs `job` after every job queued before it has settled. */
  const enqueue = useCallback(<T,>(job: () => Promise<T>): Promise<T> => {
    const run = queue.current.then(job, job);
    queue.current = run.catch(() => {});
    return run;
  }, []);

  /** Lays the ticket out in the host and answers its height in millimetres. */
  const renderTicket = useCallback(async (data: TicketData): Promise<number> => {
    flushSync(() => setTicket(data));
    await waitFonts();
    await nextFrame();
    await nextFrame();
    const shown = host.current?.firstElementChild;
    const height = shown ? shown.getBoundingClientRect().height * PX_TO_MM : 0;
    clearPageRule();
    const style = document.createElement("style");
    style.id = PAGE_STYLE_ID;
    style.textContent = `@media print { @page { ${pageRule(data.paper, height)} } }`;
    document.head.appendChild(style);
    document.documentElement.classList.add(PRINTING_CLASS);
    return height;
  }, []);

  const clearTicket = useCallback(() => {
    clearPageRule();
    setTicket(null);
  }, []);

  const finishJob = useCallback(() => {
    clearTicket();
    setActivity(null);
  }, [clearTicket]);

  const print = useCallback(
    (order: Order, kind: PrintKind, options: PrintOptions = {}) =>
      enqueue(async (): Promise<PrintResult> => {
        const sample = options.sample === true;
        let begun: PrintBeginResult;
        try {
          begun = await commandApi.printBegin(sample ? SAMPLE_ID : order.id, kind, options.automatic === true);
        } catch {
          return { kind: "failed" };
        }
        if (begun.outcome === "skipped") return { kind: "skipped", reason: begun.reason };
        setActivity("print");
        try {
          const height = await renderTicket({
            order,
            kind,
            paper: current.current.paper,
            reprint: begun.reprint && !sample,
            printedAt: new Date().toISOString(),
            sample,
          });
          const ran = await commandApi.printRun(begun.jobId, height);
          switch (ran.status) {
            case "sent":
              return { kind: "sent", printer: ran.printer };
            case "printerUnavailable":
              return { kind: "printerUnavailable", printer: ran.printer, state: ran.printerState };
            case "needsPerson":
              return { kind: "needsPerson", printer: ran.printer };
            default:
              return { kind: "failed" };
          }
        } catch {
          await commandApi.printCancel(begun.jobId).catch(() => {});
          return { kind: "failed" };
        } finally {
          finishJob();
        }
      }),
    [enqueue, renderTicket, finishJob],
  );

  const printDialog = useCallback(
    (order: Order, kind: PrintKind) =>
      enqueue(async (): Promise<PrintResult> => {
        // Without a job the dialog still opens: the person prints by hand either way.
        const begun: PrintBeginResult | null = await commandApi.printBegin(order.id, kind, false).catch(() => null);
        if (begun?.outcome === "skipped") return { kind: "skipped", reason: begun.reason };
        const jobId = begun?.outcome === "ready" ? begun.jobId : null;
        setActivity("print");
        try {
          await renderTicket({
            order,
            kind,
            paper: current.current.paper,
            reprint: begun?.outcome === "ready" && begun.reprint,
            printedAt: new Date().toISOString(),
            sample: false,
          });
          await new Promise<void>((resolve) => {
            const done = () => {
              window.removeEventListener("afterprint", done);
              clearTimeout(timer);
              resolve();
            };
            const timer = setTimeout(done, DIALOG_WAIT_MS);
            window.addEventListener("afterprint", done);
            window.print();
          });
          return { kind: "dialog" };
        } catch {
          return { kind: "dialog" };
        } finally {
          // A print through the dialog is never counted as printed.
          if (jobId) await commandApi.printCancel(jobId).catch(() => {});
          finishJob();
        }
      }),
    [enqueue, renderTicket, finishJob],
  );

  const savePdf = useCallback(
    (order: Order, kind: PrintKind, options: { sample?: boolean } = {}) =>
      enqueue(async (): Promise<PrintResult> => {
        const sample = options.sample === true;
        let begun: PrintBeginResult;
        try {
          begun = await commandApi.printBegin(sample ? SAMPLE_ID : order.id, kind, false);
        } catch {
          return { kind: "pdfFailed", reason: "other" };
        }
        if (begun.outcome === "skipped") return { kind: "skipped", reason: begun.reason };
        setActivity("pdf");
        try {
          const height = await renderTicket({
            order,
            kind,
            paper: current.current.paper,
            reprint: false,
            printedAt: new Date().toISOString(),
            sample,
          });
          const label = sample ? SAMPLE_LABEL : orderLabel(order.orderNumber, order.id);
          const saved = await commandApi.printPdfSave(begun.jobId, height, kind, label);
          if (saved.outcome === "saved") return { kind: "pdfSaved", path: saved.path };
          if (saved.outcome === "cancelled") return { kind: "pdfCancelled" };
          return { kind: "pdfFailed", reason: saved.reason };
        } catch {
          await commandApi.printCancel(begun.jobId).catch(() => {});
          return { kind: "pdfFailed", reason: "other" };
        } finally {
          finishJob();
        }
      }),
    [enqueue, renderTicket, finishJob],
  );

  // Tickets of orders taken on since the last list print by themselves, once each.
  const orders = board.data.orders;
  useEffect(() => {
    if (!orders) return;
    const before = previous.current;
    previous.current = statusMap(orders);
    for (const job of autoPrints(before, orders, current.current)) {
      const what = ticketName(job.kind);
      const order = orderLabel(job.order.orderNumber, job.order.id);
      void print(job.order, job.kind, { automatic: true }).then((result) => {
        if (result.kind === "skipped") return;
        if (result.kind === "sent") {
          setToast({ message: translate("print.auto.sent", { what, order }), tone: "success" });
        } else if (result.kind === "needsPerson") {
          setToast({ message: translate("print.auto.needsPerson", { what, order }), tone: "danger" });
        } else {
          setToast({ message: translate("print.auto.failed", { what, order }), tone: "danger" });
        }
      });
    }
  }, [orders, print]);

  const dropToast = useCallback(() => setToast(null), []);

  const value = useMemo<Printing>(
    () => ({ prefs, setPrefs, print, printDialog, savePdf, busy: activity !== null, activity }),
    [prefs, setPrefs, print, printDialog, savePdf, activity],
  );

  const restaurantName = board.data.state?.name || "Tavrena";

  return (
    <PrintingContext.Provider value={value}>
      {children}
      {toast && <Toast message={toast.message} tone={toast.tone} onDone={dropToast} />}
      {createPortal(
        <div ref={host} className="print-only print-ticket" aria-hidden="true" data-testid="ticket-host">
          {ticket && (
            <Ticket
              {...ticket}
              restaurantName={restaurantName}
              restaurantPhone={profile.phone}
              restaurantAddress={profile.address}
            />
          )}
        </div>,
        document.body,
      )}
    </PrintingContext.Provider>
  );
}
