// Owner of the print flow for the signed-in shell: the printing preferences, one queue for
// every print, the ticket host a ticket is laid out and measured in, and the tickets that
// print by themselves when an order is taken on.

import { createContext, useCallback, useContext, useMemo, useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { useBoard } from "../board/BoardProvider";
import { Toast } from "../components/Toast";
import { commandApi, type Order, type PrintBeginResult, type PrintKind, type PrintPrefs } from "../ipc";
import { orderLabel } from "../lib/orderRules";
import { useLoad } from "../lib/useLoad";
import { pdfResult, runResult, type PrintResult } from "./printRules";
import { Ticket } from "./Ticket";
import { useAutoPrint } from "./useAutoPrint";
import { usePrintPrefs } from "./usePrintPrefs";
import { useTicketHost } from "./useTicketHost";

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

/** How long a print through the system dialog may stay open before its job is let go. */
export const DIALOG_WAIT_MS = 600_000;

const SAMPLE_ID = "sample";
const SAMPLE_LABEL = "SINOV";

interface Profile {
  phone: string | null;
  address: string | null;
}
const NO_PROFILE: Profile = { phone: null, address: null };

export function PrintProvider({ children }: { children: ReactNode }) {
  const board = useBoard();
  const { prefs, current: prefsCurrent, setPrefs } = usePrintPrefs();
  const { host, ticket, renderTicket, clearTicket } = useTicketHost();
  const [activity, setActivity] = useState<PrintActivity | null>(null);
  const queue = useRef<Promise<unknown>>(Promise.resolve());

  // The restaurant's phone and address for the tickets; without them the tickets leave them out.
  const profile =
    useLoad(
      () =>
        commandApi.settingsProfile().then(
          (answer): Profile => {
            const p = answer as Partial<Profile> | null;
            return { phone: p?.phone ?? null, address: p?.address ?? null };
          },
          () => NO_PROFILE,
        ),
      [],
    ).value ?? NO_PROFILE;

  /** Runs `job` after every job queued before it has settled. */
  const enqueue = useCallback(<T,>(job: () => Promise<T>): Promise<T> => {
    const run = queue.current.then(job, job);
    queue.current = run.catch(() => {});
    return run;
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
            paper: prefsCurrent.current.paper,
            reprint: begun.reprint && !sample,
            printedAt: new Date().toISOString(),
            sample,
          });
          return runResult(await commandApi.printRun(begun.jobId, height));
        } catch {
          await commandApi.printCancel(begun.jobId).catch(() => {});
          return { kind: "failed" };
        } finally {
          finishJob();
        }
      }),
    [enqueue, renderTicket, finishJob, prefsCurrent],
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
            paper: prefsCurrent.current.paper,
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
    [enqueue, renderTicket, finishJob, prefsCurrent],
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
            paper: prefsCurrent.current.paper,
            reprint: false,
            printedAt: new Date().toISOString(),
            sample,
          });
          const label = sample ? SAMPLE_LABEL : orderLabel(order.orderNumber, order.id);
          return pdfResult(await commandApi.printPdfSave(begun.jobId, height, kind, label));
        } catch {
          await commandApi.printCancel(begun.jobId).catch(() => {});
          return { kind: "pdfFailed", reason: "other" };
        } finally {
          finishJob();
        }
      }),
    [enqueue, renderTicket, finishJob, prefsCurrent],
  );

  const { toast, dropToast } = useAutoPrint(board.data.orders, prefsCurrent, print);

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
            <Ticket {...ticket} restaurantName={restaurantName} restaurantPhone={profile.phone} restaurantAddress={profile.address} />
          )}
        </div>,
        document.body,
      )}
    </PrintingContext.Provider>
  );
}
