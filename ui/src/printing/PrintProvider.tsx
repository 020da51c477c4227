// Owner of the print flow for the signed-in shell. Until the printing area
// builds the flow it only places the (empty) ticket host that printing lays
// tickets out in.

import type { ReactNode } from "react";
import { createPortal } from "react-dom";

export function PrintProvider({ children }: { children: ReactNode }) {
  return (
    <>
      {children}
      {createPortal(<div className="print-only print-ticket" aria-hidden="true" data-testid="ticket-host" />, document.body)}
    </>
  );
}
