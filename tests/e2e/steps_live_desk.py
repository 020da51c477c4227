"""The walk's steps of the live desk and its orders: a new order on the live-events stream (popup, ring,
sidebar badge, stray clicks ignored, the focus ring for the keyboard after the mouse), accept, mark
ready, a second order rejected with a reason, the stream dropped and back without losing an order, and
an order still waiting behind a page of newer ones.
"""

import json

from walk import LIVE_TIMEOUT_S, WATCH_WIDTH, Walk, log, tid, wait_until

TEXT_RECONNECTING = "Qayta ulanmoqda…"
REJECT_REASON = "Restoran band — buyurtma ko'p"

# The requests for the older pages of the order list.
LIST_OLDER_PAGES = "/api/orders?timeline=0&before="


class LiveDeskSteps(Walk):
    """The live desk's steps, with the popup, the ring and the order list they look at."""

    def ring_lines(self):
        """The ring's records since the mark: 'start' and 'stop'."""
        lines = self.program_output()[self.log_mark:]
        out = []
        for line in lines:
            if "ring sound: start" in line:
                out.append("start")
            elif "ring sound: stop" in line:
                out.append("stop")
        return out

    def popup_order(self):
        return self.attr(tid("incoming-popup"), "data-order-id")

    def order_status(self, order_id):
        order = self.platform("get-order", order_id)["order"]
        return order and order.get("status")

    def new_order_arrives(self):
        self.mark_log()
        self.arm_stray_clicks()
        made = self.platform("place", "delivery")
        self.check("the frame reached an open stream", made["streams"] >= 1, f"open streams: {made['streams']}")
        self.orders["first"] = made["id"]
        self.wait_present(tid("incoming-popup"), "the incoming-order popup")
        self.stray_clicks_ignored(made["id"])
        wait_until("the popup to show the new order", lambda: self.popup_order() == made["id"],
                   detail=lambda: f"it shows {self.safe(self.popup_order)!r}")
        self.check("the popup shows the order's items", len(self.texts(tid("incoming-item"))) >= 1)
        self.wait_text(tid("nav-orders-badge"), "1", what="the sidebar badge to count one waiting order")
        wait_until("the ring to start", lambda: "start" in self.ring_lines(), detail=lambda: str(self.ring_lines()))
        self.wait_text(tid("incoming-waiting"), "Kutayotgan: 1", what="the popup to count one waiting order")

    # Clicks already on their way when the popup opens (meant for something under it), 0.3 s and
    # 0.9 s after it appears. The page times them from the moment the popup is put on screen, so a
    # slow WebDriver round trip cannot move them; each lands on whatever lies at the centre of the
    # accept button, as a mouse click there would.
    STRAY_CLICKS_MS = (300, 900)

    def arm_stray_clicks(self):
        armed = self.driver.js(
            "const popupSel = arguments[0], acceptSel = arguments[1], delays = arguments[2];"
            "window.__strayClicks = [];"
            "const watch = new MutationObserver(() => {"
            "  const popup = document.querySelector(popupSel);"
            "  if (!popup) return;"
            "  watch.disconnect();"
            "  const shownAt = performance.now();"
            "  for (const delay of delays) setTimeout(() => {"
            "    const button = document.querySelector(acceptSel);"
            "    const r = button ? button.getBoundingClientRect() : null;"
            "    const target = r && document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);"
            "    const ready = popup.isConnected ? popup.dataset.ready : 'gone';"
            "    if (target) target.click();"
            "    const hit = target && target.closest('[data-testid]');"
            "    window.__strayClicks.push({ms: Math.round(performance.now() - shownAt), ready: ready,"
            "                               hit: hit ? hit.dataset.testid : null});"
            "  }, delay);"
            "});"
            "watch.observe(document.body, {childList: true, subtree: true});"
            "return !document.querySelector(popupSel);",
            tid("incoming-popup"), tid("incoming-accept"), list(self.STRAY_CLICKS_MS))
        self.check("no popup is open before the order is placed", armed)

    def stray_clicks_ignored(self, order_id):
        def landed():
            got = self.driver.js("return window.__strayClicks || [];")
            return got if len(got) == len(self.STRAY_CLICKS_MS) else None
        clicks = wait_until("the stray clicks to land", landed,
                            detail=lambda: str(self.safe(lambda: self.driver.js("return window.__strayClicks;"))))
        log(f"stray clicks: {clicks}")
        for planned, click in zip(self.STRAY_CLICKS_MS, clicks):
            self.check(f"the click at {planned / 1000:g} s landed on the accept button",
                       click["hit"] == "incoming-accept", str(click))
            self.check(f"the popup did not take the click at {planned / 1000:g} s", click["ready"] == "false",
                       str(click))
        wait_until("the popup to take input", lambda: self.attr(tid("incoming-popup"), "data-ready") == "true")
        self.check("the stray clicks accepted nothing", self.order_status(order_id) == "PENDING",
                   f"status {self.safe(lambda: self.order_status(order_id))!r}")
        self.check("the popup stays open on the order after the stray clicks", self.popup_order() == order_id,
                   f"it shows {self.safe(self.popup_order)!r}")

    # The focused element's test id and whether it draws the focus ring.
    FOCUS_STATE = (
        "const a = document.activeElement;"
        "const style = a ? getComputedStyle(a) : null;"
        "return {id: a ? a.getAttribute('data-testid') : null,"
        "        ring: !!style && style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2};")

    def keyboard_after_the_mouse(self):
        """After a click with the mouse, each control that Tab reaches in the popup shows the focus ring:
        the engine itself shows none for a focus that the popup's script moved."""
        wait_until("the popup to take input", lambda: self.attr(tid("incoming-popup"), "data-ready") == "true")
        self.driver.click(tid("incoming-number"))
        on = tid("incoming-popup")
        for expected in ("incoming-accept", "incoming-reject", "incoming-details"):
            self.driver.call("POST", f"/element/{self.driver.find(on)}/value", {"text": "\ue004"})
            state = self.driver.js(self.FOCUS_STATE)
            self.check(f"Tab after a click reached {expected}", state["id"] == expected, str(state))
            self.check(f"{expected} shows the focus ring after Tab", state["ring"], str(state))
            on = tid(expected)
        self.shot("popup-focus-ring-after-mouse")

    def accept_in_popup(self):
        # The popup's buttons take input only once it has been on screen a moment.
        wait_until("the popup to take input", lambda: self.attr(tid("incoming-popup"), "data-ready") == "true")
        self.driver.click(tid("incoming-accept"))

    def accept(self):
        order_id = self.orders["first"]
        self.mark_log()
        # The sidebar is watched until the kitchen ticket has printed (next step).
        self.driver.js(WATCH_WIDTH, tid("nav-orders"))
        self.accept_in_popup()
        wait_until("the order to be accepted at the platform", lambda: self.order_status(order_id) == "PREPARING",
                   detail=lambda: f"status {self.safe(lambda: self.order_status(order_id))!r}")
        wait_until("the ring to stop", lambda: "stop" in self.ring_lines(), detail=lambda: str(self.ring_lines()))
        self.wait_absent(tid("incoming-popup"), "the popup to close")
        self.wait_absent(tid("nav-orders-badge"), "the sidebar badge to go")
        # The orders screen shows it in the kitchen. The kitchen ticket prints meanwhile, from a view
        # of its own: the window's page keeps its layout, and the click, as every click of the walk,
        # waits until the sidebar takes it, as a person waits to see it.
        self.driver.click(tid("nav-orders"))
        self.wait_present(tid("orders-screen"), "the orders screen")
        self.driver.click(tid("tab-PREPARING"))
        card = tid("order-card", f'[data-order-id="{order_id}"]')
        self.wait_present(card, "the accepted order among the preparing ones")

    def mark_ready(self):
        order_id = self.orders["first"]
        lines = self.ring_lines()  # since the accept
        self.check("the ring stayed silent after the accept", "start" not in lines[lines.index("stop"):],
                   str(lines))
        self.driver.click(tid("order-card", f'[data-order-id="{order_id}"]'))
        self.wait_present(tid("order-detail", f'[data-order-id="{order_id}"]'), "the order's detail")
        self.driver.click(tid("ready"))
        wait_until("the order to be ready at the platform", lambda: self.order_status(order_id) == "READY_FOR_PICKUP",
                   detail=lambda: f"status {self.safe(lambda: self.order_status(order_id))!r}")
        self.wait_text(tid("action-feedback"), "Bajarildi: Tayyor", what="the action's feedback")
        self.driver.click(tid("tab-READY"))
        self.wait_present(tid("order-card", f'[data-order-id="{order_id}"]'), "the order among the ready ones")

    def reject_second(self):
        self.mark_log()
        made = self.platform("place", "pickup")
        self.orders["second"] = made["id"]
        wait_until("the popup to show the second order", lambda: self.popup_order() == made["id"],
                   detail=lambda: f"it shows {self.safe(self.popup_order)!r}")
        self.wait_text(tid("nav-orders-badge"), "1", what="the sidebar badge to count the second order")
        wait_until("the ring to start again", lambda: "start" in self.ring_lines(),
                   detail=lambda: str(self.ring_lines()))
        self.mark_log()
        wait_until("the popup to take input", lambda: self.attr(tid("incoming-popup"), "data-ready") == "true")
        self.driver.click(tid("incoming-reject"))
        self.wait_present(tid("reject-dialog"), "the reason dialog")
        reasons = self.texts(tid("reject-reason"))
        self.check(f"the reason {REJECT_REASON!r} is offered", REJECT_REASON in reasons, str(reasons))
        index = reasons.index(REJECT_REASON)
        self.driver.click(tid("reject-reason"), index)
        wait_until("the reason to be chosen",
                   lambda: self.driver.js(
                       "return Array.from(document.querySelectorAll(arguments[0]), "
                       "(e) => e.getAttribute('aria-checked'))[arguments[1]] === 'true';",
                       tid("reject-reason"), index))
        self.driver.click(tid("reject-confirm"))
        order_id = made["id"]
        wait_until("the order to be rejected at the platform", lambda: self.order_status(order_id) == "REJECTED",
                   detail=lambda: f"status {self.safe(lambda: self.order_status(order_id))!r}")
        order = self.platform("get-order", order_id)["order"]
        self.check("the platform got the reason", REJECT_REASON in json.dumps(order, ensure_ascii=False),
                   f"statusReason {order.get('statusReason')!r}")
        wait_until("the ring to stop", lambda: "stop" in self.ring_lines(), detail=lambda: str(self.ring_lines()))
        self.wait_absent(tid("incoming-popup"), "the popup to close")
        self.wait_absent(tid("nav-orders-badge"), "the sidebar badge to go")
        self.driver.click(tid("tab-CLOSED"))
        self.wait_present(tid("order-card", f'[data-order-id="{order_id}"]'), "the rejected order among the closed ones")

    def stream_drops(self):
        attempts = self.platform("count", "GET", "/api/events")["count"]
        # The stream breaks, and the platform refuses new streams until the desk has tried again.
        self.platform("refuse-streams", 503)
        dropped = self.platform("drop-streams")
        self.check("an open stream was dropped", dropped["dropped"] >= 1, str(dropped))
        self.wait_text(tid("sse-status"), TEXT_RECONNECTING, LIVE_TIMEOUT_S,
                       "the status bar to show reconnecting")
        wait_until("the desk to try the stream again (refused)",
                   lambda: self.platform("count", "GET", "/api/events")["count"] > attempts, LIVE_TIMEOUT_S)
        self.check("the status bar still shows reconnecting", self.text(tid("sse-status")) == TEXT_RECONNECTING,
                   f"it reads {self.safe(lambda: self.text(tid('sse-status')))!r}")
        # An order placed while the stream is down (no frame can reach the desk) is not lost.
        made = self.platform("order", "delivery")
        self.orders["third"] = made["id"]
        self.shot("stream-down")
        self.platform("accept-streams")
        self.wait_live()
        wait_until("the order placed while the stream was down to show", lambda: self.popup_order() == made["id"],
                   LIVE_TIMEOUT_S, detail=lambda: f"the popup shows {self.safe(self.popup_order)!r}")
        self.wait_text(tid("nav-orders-badge"), "1", what="the sidebar badge to count it")
        wait_until("the orders screen to show the ring", lambda: self.attr(tid("ring-state"), "data-look") == "ringing")
        self.accept_in_popup()
        order_id = made["id"]
        wait_until("the third order to be accepted", lambda: self.order_status(order_id) == "PREPARING",
                   detail=lambda: f"status {self.safe(lambda: self.order_status(order_id))!r}")
        self.wait_absent(tid("incoming-popup"), "the popup to close")
        self.wait_absent(tid("ring-state"), "the orders screen's ring state to go")
        for key, tab in (("first", "READY"), ("second", "CLOSED"), ("third", "PREPARING")):
            card = tid("order-card", f'[data-order-id="{self.orders[key]}"]')

            def on_tab(tab=tab, card=card):
                # The screen may still bring a selected order's tab along as its list arrives: the
                # tab is chosen again until it holds.
                if self.attr(tid(f"tab-{tab}"), "aria-selected") != "true":
                    self.driver.click(tid(f"tab-{tab}"))
                return self.present(card)
            wait_until(f"the {key} order on the {tab} tab after the reconnect", on_tab)

    def waiting_order_behind_a_page(self):
        # A busy hour: an order still waits while more than a page of newer orders come in. The
        # desk keeps it in "Yangi", in the badge and the search, and ringing, until it is answered.
        self.mark_log()
        made = self.platform("place", "delivery")
        order_id = made["id"]
        wait_until("the popup to show the waiting order", lambda: self.popup_order() == order_id,
                   detail=lambda: f"it shows {self.safe(self.popup_order)!r}")
        wait_until("the ring to start", lambda: "start" in self.ring_lines(), detail=lambda: str(self.ring_lines()))
        # Looked at, not answered: the popup goes, the order keeps waiting.
        wait_until("the popup to take input", lambda: self.attr(tid("incoming-popup"), "data-ready") == "true")
        self.driver.click(tid("incoming-details"))
        self.wait_absent(tid("incoming-popup"), "the popup to close")
        older_reads = self.platform("count", "GET", LIST_OLDER_PAGES)["count"]
        busy = self.platform("orders", 25, "DELIVERED")
        self.check("the platform holds more than two pages of orders", busy["total"] > 40, f"{busy['total']} orders")
        self.platform("frame", "order")
        newest = tid("order-card", f'[data-order-id="{busy["ids"][-1]}"]')
        waiting = tid("order-card", f'[data-order-id="{order_id}"]')

        def on_tab(tab, card):
            # A selected order's tab may still come along as the list arrives: choose again.
            if self.attr(tid(f"tab-{tab}"), "aria-selected") != "true":
                self.driver.click(tid(f"tab-{tab}"))
            return self.present(card)
        wait_until("the newest of the busy hour's orders among the done ones", lambda: on_tab("DONE", newest))
        self.check("the desk read past the first page",
                   self.platform("count", "GET", LIST_OLDER_PAGES)["count"] > older_reads)
        wait_until("the waiting order in Yangi", lambda: on_tab("NEW", waiting))
        self.wait_text(tid("tab-NEW-count"), "1", what="the Yangi tab to count it")
        self.wait_text(tid("nav-orders-badge"), "1", what="the sidebar badge to count it")
        self.check("the ring still sounds", "stop" not in self.ring_lines(), str(self.ring_lines()))
        # The older pages fail for two refreshes: the first page still comes in, and the waiting
        # order behind it stays in Yangi, in the badge and ringing.
        self.platform("fail-older-pages", 500)
        for refresh in (1, 2):
            failed = self.platform("count", "GET", LIST_OLDER_PAGES)["count"]
            self.platform("frame", "order")
            wait_until(f"failing older page {refresh} to be asked for",
                       lambda: self.platform("count", "GET", LIST_OLDER_PAGES)["count"] > failed)
        self.platform("heal-older-pages")
        wait_until("the failing pages to be told in the log",
                   lambda: any("the live order list is read only in part" in line
                               for line in self.program_output()[self.log_mark:]))
        wait_until("the waiting order in Yangi", lambda: on_tab("NEW", waiting))
        self.wait_text(tid("tab-NEW-count"), "1", what="the Yangi tab to count it")
        self.wait_text(tid("nav-orders-badge"), "1", what="the sidebar badge to count it")
        self.check("the ring still sounds", "stop" not in self.ring_lines(), str(self.ring_lines()))
        self.shot("waiting-order-behind-a-page-in-yangi")
        number = made["orderNumber"]
        self.driver.type(tid("orders-search"), number)
        wait_until("the search to find it", lambda: self.present(waiting) and not self.present(newest))
        self.shot("waiting-order-behind-a-page-found")
        search = self.driver.find(tid("orders-search"))
        self.driver.call("POST", f"/element/{search}/value", {"text": "\ue003" * len(number)})
        wait_until("the search to be emptied", lambda: self.driver.js(
            "return document.querySelector(arguments[0]).value;", tid("orders-search")) == "")
        # Answered from its detail: the ring stops and its kitchen ticket prints by itself.
        jobs = self.print_jobs_done()
        self.mark_log()
        wait_until("the waiting order in Yangi", lambda: on_tab("NEW", waiting))
        self.driver.click(waiting)
        self.wait_present(tid("order-detail", f'[data-order-id="{order_id}"]'), "the order's detail")
        self.driver.click(tid("accept"))
        wait_until("the order to be accepted at the platform", lambda: self.order_status(order_id) == "PREPARING",
                   detail=lambda: f"status {self.safe(lambda: self.order_status(order_id))!r}")
        wait_until("the ring to stop", lambda: "stop" in self.ring_lines(), detail=lambda: str(self.ring_lines()))
        self.wait_absent(tid("nav-orders-badge"), "the sidebar badge to go")
        text = self.wait_ticket(jobs + 1)
        self.check("the accepted order's kitchen ticket printed", "OSHXONA" in text, text[:200])
