"""The walk's steps of a platform that lets the desk down without losing an order: an accept the
platform holds past the desk's time limit and carries out late (the desk says it is not confirmed
yet, offers no second accept, and finishes the accept's second step once the order turns up
confirmed) while orders keep coming, one of them seen first by a read of the list the platform
holds while a later read goes through (each is offered in turn once the accept has landed), a
ready whose answer is lost and which the platform makes a little later (the detail says so when it
turns up), and a platform that answers 503 to everything for a while (the server's trouble in the
status bar, never "no internet", and the popup's words about it gone once the platform answers).
"""

from walk import LIVE_TIMEOUT_S, Walk, log, tid, wait_until

UNCONFIRMED = "Hali tasdiqlanmadi — server amalni kechikib bajarishi mumkin. Buyurtma holati kuzatilmoqda…"
SERVER_TROUBLE = "Serverda nosozlik"
SERVER_FAILED = "Serverda xatolik. Birozdan keyin qayta urining."
# The desk waits 30 s for a move's answer, then reads the order back.
LIMIT_TIMEOUT_S = 90


class LateMoveSteps(Walk):
    """Moves the platform makes late, and a platform in trouble."""

    def moves_of(self, order_id):
        return self.platform("moves", order_id)["statuses"]

    def status_at_platform(self, order_id):
        order = self.platform("get-order", order_id)["order"]
        return order and order.get("status")

    def shown_in_popup(self):
        """The order the popup shows, or None."""
        return self.attr(tid("incoming-popup"), "data-order-id")

    def waiting_in_popup(self, kind):
        """A new order placed, shown in the popup and taking input: its record."""
        made = self.platform("place", kind)
        wait_until("the popup to show the new order", lambda: self.attr(tid("incoming-popup"), "data-order-id") == made["id"],
                   LIVE_TIMEOUT_S,
                   detail=lambda: f"it shows {self.safe(lambda: self.attr(tid('incoming-popup'), 'data-order-id'))!r}")
        wait_until("the popup to take input", lambda: self.attr(tid("incoming-popup"), "data-ready") == "true")
        return made

    def accept_made_late(self):
        jobs = self.print_jobs_done()
        made = self.waiting_in_popup("delivery")
        order_id = made["id"]
        self.orders["late"] = order_id
        # The platform freezes on this accept: it takes the request and holds it.
        self.platform("hold-move", "CONFIRMED", order_id)
        self.mark_log()
        self.driver.click(tid("incoming-accept"))
        # Orders keep coming while the accept is in the air.
        first = self.platform("place", "pickup")["id"]
        self.wait_text(tid("incoming-position"), "1 / 2", what="the popup to queue the first behind the one accepted")
        self.wait_text(tid("incoming-feedback"), UNCONFIRMED, LIMIT_TIMEOUT_S,
                       "the popup to say, past the time limit, that the accept is not confirmed yet")
        # The next read of the list is held (the watcher's, woken by the second one's frame, or the
        # page's own) while a later one goes through and brings the second.
        self.platform("hold-list")
        second = self.platform("place", "delivery")["id"]
        self.wait_text(tid("incoming-position"), "1 / 3", what="a read after the held one to bring the second order")
        self.check("the words are a note, not an error", self.attr(tid("incoming-feedback"), "data-tone") == "info")
        self.check("no second accept is offered while the first may land",
                   self.driver.js("return document.querySelector(arguments[0]).disabled;", tid("incoming-accept")))
        self.check("the order still waits at the platform", self.status_at_platform(order_id) == "PENDING")
        self.check("one accept was sent", self.moves_of(order_id) == ["CONFIRMED"], str(self.moves_of(order_id)))
        self.shot("late-accept-not-confirmed-yet")

        # A third order comes without a frame, so the held read, let go with the accept, is the first
        # to see it, though a later read was applied before it. The platform comes back to the
        # accept and carries it out; the desk, still reading the order, finds it confirmed and sends
        # the accept's second step. Then the platform tells of the third order.
        third = self.platform("order", "pickup")["id"]
        released = self.platform("release-moves")["released"]
        self.check("the held accept and the held read were let go", released == 2, f"released {released}")
        self.platform("frame")
        wait_until("the accept's second step to reach the platform",
                   lambda: self.status_at_platform(order_id) == "PREPARING",
                   detail=lambda: f"status {self.safe(lambda: self.status_at_platform(order_id))!r}")
        wait_until("the desk to say the order was accepted",
                   lambda: (self.text(tid("module-toast")) or "").endswith("qabul qilindi"),
                   detail=lambda: f"the message reads {self.safe(lambda: self.text(tid('module-toast')))!r}")
        self.shot("late-accept-landed")
        # Each order that came meanwhile is offered in turn, in the order they came, the queue
        # holding what the popup will still offer; each is put aside here.
        def offered():
            return self.shown_in_popup(), self.text(tid("incoming-position"))
        for turn, oid in enumerate((first, second, third)):
            left = 3 - turn
            wanted = (oid, f"1 / {left}" if left > 1 else None)
            wait_until(f"the popup to offer order {turn + 1} of those that came meanwhile, {left} still to offer",
                       lambda wanted=wanted: offered() == wanted, LIVE_TIMEOUT_S,
                       detail=lambda: f"it shows and counts {self.safe(offered)!r}")
            if turn == 2:
                self.shot("late-accept-third-order-offered")
            self.driver.click(tid("incoming-close"))
        self.wait_absent(tid("incoming-popup"), "the popup to close")
        # The orders put aside are cancelled by their customers, so the steps after start quiet.
        self.check("the three were still waiting", self.platform("cancel-waiting")["cancelled"] == 3)
        self.check("one request each: the accept and its second step",
                   self.moves_of(order_id) == ["CONFIRMED", "PREPARING"], str(self.moves_of(order_id)))
        self.check("the desk told in its log that it finished the accept",
                   any("accept found made late; sending its second step" in line
                       for line in self.program_output()[self.log_mark:]))
        text = self.wait_ticket(jobs + 1)
        self.check("the accepted order's kitchen ticket printed", "OSHXONA" in text, text[:200])

    def ready_made_late(self):
        """The order accepted late is marked ready in its detail; the answer is lost at once and the
        platform carries the move out a little later: the detail says so when it turns up."""
        order_id = self.orders["late"]
        self.driver.click(tid("nav-orders"))
        card = tid("order-card", f'[data-order-id="{order_id}"]')

        def on_preparing():
            if self.attr(tid("tab-PREPARING"), "aria-selected") != "true":
                self.driver.click(tid("tab-PREPARING"))
            return self.present(card)
        wait_until("the order accepted late among the preparing ones", on_preparing)
        self.driver.click(card)
        self.wait_present(tid("order-detail", f'[data-order-id="{order_id}"]'), "the order's detail")
        wait_until("the detail's actions to take input", lambda: self.attr(tid("actions"), "data-ready") == "true")
        self.platform("drop-move", "READY_FOR_PICKUP", order_id, "made-later")
        self.driver.click(tid("ready"))
        self.wait_text(tid("action-feedback"), UNCONFIRMED, what="the detail to say the move is not confirmed yet")
        self.check("the order is not offered to be marked ready again",
                   self.driver.js("return document.querySelector(arguments[0]).disabled;", tid("ready")))
        self.shot("late-ready-not-confirmed-yet")
        released = self.platform("release-moves")["released"]
        self.check("the lost move was kept to be made later", released == 1, f"released {released}")
        self.wait_text(tid("action-feedback"), "Server kechikib tasdiqladi: Tayyor",
                       what="the detail to say the move turned up made")
        self.check("one request each", self.moves_of(order_id) == ["CONFIRMED", "PREPARING", "READY_FOR_PICKUP"],
                   str(self.moves_of(order_id)))
        self.check("the order is ready at the platform", self.status_at_platform(order_id) == "READY_FOR_PICKUP")

    def server_trouble_is_not_no_internet(self):
        jobs = self.print_jobs_done()
        made = self.waiting_in_popup("pickup")
        order_id = made["id"]
        # Every request is answered 503 for a while; the live stream breaks and cannot come back.
        self.platform("outage", 503)
        self.platform("drop-streams")
        self.wait_text(tid("server-status"), SERVER_TROUBLE, LIVE_TIMEOUT_S,
                       "the status bar to tell the server's trouble")
        self.driver.click(tid("incoming-accept"))
        self.wait_text(tid("incoming-feedback"), SERVER_FAILED, what="the popup to say the server failed")
        page = self.driver.js("return document.body.innerText;")
        for words in ("Internet uzilgan", "Internet yo'q", "Internet aloqasi yo'q"):
            self.check(f"nothing says {words!r} while the platform answers", words not in page)
        self.check("the order still waits at the platform", self.status_at_platform(order_id) == "PENDING")
        self.shot("server-trouble-not-no-internet")

        self.platform("end-outage")
        self.wait_live()
        self.wait_absent(tid("incoming-feedback"), "the popup's words about the server to go once it answers")
        self.check("the status bar no longer tells of trouble", not self.present(tid("server-status")))
        self.shot("server-back-words-gone")
        # Accepted now, at the first try.
        wait_until("the popup to take input", lambda: self.attr(tid("incoming-popup"), "data-ready") == "true")
        self.driver.click(tid("incoming-accept"))
        wait_until("the order to be accepted", lambda: self.status_at_platform(order_id) == "PREPARING",
                   detail=lambda: f"status {self.safe(lambda: self.status_at_platform(order_id))!r}")
        self.wait_absent(tid("incoming-popup"), "the popup to close")
        self.wait_ticket(jobs + 1)
        log(f"  moves of {made['orderNumber']}: {self.moves_of(order_id)}")
