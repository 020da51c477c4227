// The host a ticket is laid out in before it prints: the ticket is drawn, the
// fonts and two frames are waited for, its height is measured, and the page
// rule of its paper and height is put in place for the print.

import { useCallback, useEffect, useRef, useState, type RefObject } from "react";
import { flushSync } from "react-dom";
import { pageRule, PX_TO_MM } from "./printRules";
import type { TicketData } from "./Ticket";

/** How long a font may take to be ready, and a frame at most, before the ticket is measured. */
export const FONT_WAIT_MS = 1500;
export const FRAME_WAIT_MS = 120;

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

export interface TicketHost {
  /** The element the ticket is drawn in. */
  host: RefObject<HTMLDivElement | null>;
  /** The ticket being printed, if any. */
  ticket: TicketData | null;
  /** Lays the ticket out in the host and answers its height in millimetres. */
  renderTicket: (data: TicketData) => Promise<number>;
  clearTicket: () => void;
}

export function useTicketHost(): TicketHost {
  const [ticket, setTicket] = useState<TicketData | null>(null);
  const host = useRef<HTMLDivElement>(null);

  useEffect(() => clearPageRule, []);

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

  return { host, ticket, renderTicket, clearTicket };
}
