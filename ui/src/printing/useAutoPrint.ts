// Tickets of orders taken on since the last list print by themselves, once
// each, and a message says how each went.

import { useCallback, useEffect, useRef, useState } from "react";
import type { ToastTone } from "../components/Toast";
import type { Order, PrintKind, PrintPrefs } from "../ipc";
import { orderLabel } from "../lib/orderRules";
import { autoPrintMessage, autoPrints, statusMap, ticketName, type PrintResult, type StatusMap } from "./printRules";

export interface AutoPrintToast {
  toast: { message: string; tone: ToastTone } | null;
  dropToast: () => void;
}

export function useAutoPrint(
  orders: readonly Order[] | null,
  prefs: { readonly current: PrintPrefs },
  print: (order: Order, kind: PrintKind, options: { automatic: boolean }) => Promise<PrintResult>,
): AutoPrintToast {
  const [toast, setToast] = useState<{ message: string; tone: ToastTone } | null>(null);
  const previous = useRef<StatusMap | null>(null);

  useEffect(() => {
    if (!orders) return;
    const before = previous.current;
    previous.current = statusMap(orders);
    for (const job of autoPrints(before, orders, prefs.current)) {
      const what = ticketName(job.kind);
      const order = orderLabel(job.order.orderNumber, job.order.id);
      void print(job.order, job.kind, { automatic: true }).then((result) => {
        const said = autoPrintMessage(result, what, order);
        if (said) setToast(said);
      });
    }
  }, [orders, print, prefs]);

  const dropToast = useCallback(() => setToast(null), []);
  return { toast, dropToast };
}
