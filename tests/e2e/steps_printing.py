"""The walk's steps of printing: the printing tab chooses the kitchen printer and switches automatic
printing on; the accepted order's ticket prints by itself, again by hand as a reprint, and not a
second time after a restart: a sample ticket printed by hand after the restart is the only new job.
"""

import json

from walk import CUPS_OUT, LIVE_TIMEOUT_S, PRINTER, STOP_WATCHING, Walk, tid, wait_until

TEXT_SAVED = "Saqlandi"
TEXT_SAMPLE_SENT = f"Sinov cheki printer navbatiga yuborildi ({PRINTER})."


class PrintingSteps(Walk):
    """The printing steps; the print server's jobs are the walk's own."""

    @staticmethod
    def order_label(order):
        number = order.get("orderNumber") or ""
        if number.startswith("TV-") and number[3:].isdigit() and len(number) >= 9:
            return number
        return f"#{number}" if number else f"#{order['id']}"

    def printing_settings(self):
        self.check("the print server of the tests is there", CUPS_OUT is not None,
                   "run the walk through tests/printing/with_cupsd.sh")
        self.driver.click(tid("nav-settings"))
        self.driver.click(tid("settings-tabs-printing"))
        self.wait_present(tid("print-settings"), "the printing tab")
        wait_until("the default printer's state", lambda: self.attr(tid("print-printer-status"), "data-state") == "ready")
        self.driver.click(f'{tid("print-printer")} option[value="{PRINTER}"]')
        self.wait_text(tid("print-settings-status"), TEXT_SAVED, what="the printer choice to be saved")
        self.driver.click(tid("print-auto-toggle-on"))
        wait_until("the automatic kitchen ticket to be on",
                   lambda: self.driver.js("const e = document.querySelector(arguments[0]); "
                                          "return !!e && !e.disabled && e.checked;", tid("print-auto-kitchen")))
        status = self.text(tid("print-printer-status")) or ""
        self.check("the tab tells the kitchen printer's state", status.startswith(f"{PRINTER}: tayyor"), status)
        self.check("nothing is printed yet", self.print_jobs_done() == 0)

    def kitchen_ticket_printed(self):
        order = self.platform("get-order", self.orders["first"])["order"]
        label = self.order_label(order)
        self.orders["first-label"] = label
        text = self.wait_ticket(1)
        seen = self.driver.js(STOP_WATCHING)
        self.check("the sidebar kept its width while the ticket printed",
                   seen is not None and seen["looks"] > 1 and seen["narrowest"] > 0, str(seen))
        self.check("the ticket is the kitchen's", "OSHXONA" in text, text[:200])
        self.check(f"the ticket carries the order number {label}", label in text, text[:200])
        for item in order.get("items", []):
            name = " ".join(item["name"].split())
            self.check(f"the ticket lists {name!r}", name in text, text[:400])
        self.check("an automatic ticket is no reprint", "QAYTA CHOP ETILDI" not in text)
        self.picture_ticket("kitchen-ticket-printed")

    def print_again_by_hand(self):
        # The detail of the ready order is still open.
        self.driver.click(tid("print-kitchen"))
        wait_until("the print bar to tell the result", lambda: self.present(tid("print-result")))
        result = self.text(tid("print-result")) or ""
        self.check("the ticket went to the kitchen printer",
                   result.startswith(f"Oshxona cheki printer navbatiga yuborildi ({PRINTER})."), result)
        text = self.wait_ticket(2)
        self.check("the ticket printed by hand is marked a reprint", "QAYTA CHOP ETILDI" in text, text[:200])
        self.check("it carries the order number", self.orders["first-label"] in text, text[:200])
        self.picture_ticket("kitchen-ticket-reprinted")

    def no_second_automatic_print(self):
        jobs = self.print_jobs_done()
        answer = self.driver.js_async(
            "const done = arguments[arguments.length - 1];"
            "window.__TAVRENA_INTERNALS__.invoke('print_begin', {orderId: arguments[0], kind: 'kitchen', automatic: true})"
            ".then(done, (e) => done({error: e}));", self.orders["first"])
        self.check("an automatic print of the printed ticket is skipped after the restart",
                   answer == {"outcome": "skipped", "reason": "alreadyPrinted"}, json.dumps(answer))
        # A sample ticket printed by hand goes through the page's one print queue and the kitchen
        # queue after whatever the restart printed by itself: once it is done, so is all of that.
        self.driver.click(tid("nav-settings"))
        self.driver.click(tid("settings-tabs-printing"))
        self.driver.click(tid("print-test-kitchen"))
        wait_until("the printing tab to tell the sample's result",
                   lambda: (self.text(tid("print-settings-status")) or "").startswith(TEXT_SAMPLE_SENT),
                   detail=lambda: repr(self.safe(lambda: self.text(tid("print-settings-status")))))
        wait_until("the print server to finish the sample ticket", lambda: self.print_jobs_done() > jobs,
                   LIVE_TIMEOUT_S, detail=lambda: f"{self.safe(self.print_jobs_done)} job(s) finished")
        self.check("no ticket was printed since the restart", self.print_jobs_done() == jobs + 1,
                   f"{self.print_jobs_done() - jobs - 1} more job(s)")
        text = self.wait_ticket(jobs + 1)
        self.check("the last ticket is the sample", "SINOV CHEKI" in text, text[:200])
