"""The walk's steps of the live desk and its orders: a new order on the live-events stream (popup, ring,
sidebar badge, stray clicks ignored, the focus ring for the keyboard after the mouse), accept, mark
ready, a second order rejected with a reason, the stream dropped and back without losing an order, an
order still waiting behind a page of newer ones, and a rush worked by hands that click on and keys
pressed for what has just gone, in which nothing may move that the hands did not mean.
"""

import json
import threading

from hand_pause import HAND_PAUSE_MS, KEYS_WAIT, PAGE_PAUSED
from walk import LIVE_TIMEOUT_S, WATCH_WIDTH, WINDOW_SIZES, Walk, log, tid, wait_until

TEXT_RECONNECTING = "Qayta ulanmoqda…"
REJECT_REASON = "Restoran band — buyurtma ko'p"

# The requests for the older pages of the order list.
LIST_OLDER_PAGES = "/api/orders?timeline=0&before="

# WebDriver's key codes.
KEY_TAB = "\ue004"
KEY_ENTER = "\ue007"
KEY_ESCAPE = "\ue00c"
KEY_SHIFT = "\ue008"
KEY_ARROW_UP = "\ue013"
KEY_ARROW_DOWN = "\ue015"

# An accepted order is confirmed, then (the accept's second step) in the kitchen.
ACCEPTED = ("CONFIRMED", "PREPARING")

# The centre of what matches arguments[0], in the page's coordinates, once it is laid out.
SPOT = """
const el = document.querySelector(arguments[0]);
if (!el) return null;
const r = el.getBoundingClientRect();
return r.width > 0 ? [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)] : null;
"""

# The test id (and order) of what a click at the point would land on.
HIT = """
const hit = document.elementFromPoint(arguments[0], arguments[1]);
const marked = hit && hit.closest("[data-testid]");
return marked ? [marked.dataset.testid, marked.dataset.orderId || null] : [null, null];
"""

# Scrolls the dashboard so that the order's row lies at the height arguments[1] (the hands' setting
# up: the row is where the detail's button will be), and answers where the row's centre now is.
ROW_TO = """
const row = document.querySelector(`[data-testid=order-row][data-order-id="${arguments[0]}"]`);
const main = document.getElementById("main");
if (!row || !main) return null;
const r = row.getBoundingClientRect();
main.scrollTop += r.y + r.height / 2 - arguments[1];
const now = row.getBoundingClientRect();
return [now.y, now.y + now.height];
"""


# Which dashboard row the next press of the pointer lands on (its order's id; "" for none).
ROW_PRESSED = """
window.__rowPressed = null;
if (!window.__rowWatch) {
  window.__rowWatch = true;
  document.addEventListener('pointerdown', (e) => {
    const row = e.target instanceof Element ? e.target.closest('[data-testid=order-row]') : null;
    if (window.__rowPressed === null) window.__rowPressed = row ? row.dataset.orderId : '';
  }, true);
}
"""


# What the page did with the hand while an order was in the pop-up, on the page's own clock: when
# the pop-up showed and took presses, each order it showed and when, when its word on a held
# press came (each press held comes afresh), and when a click on accept reached the page (and on
# which order).
HAND_RECORDER = """
const r = window.__hand = {shown: null, ready: null, gone: null, orders: [], held: [], acted: [], actedOn: [], keys: []};
if (window.__handWatch) window.__handWatch.disconnect();
window.__handWatch = new MutationObserver((records) => {
  const now = performance.now();
  const popup = document.querySelector('[data-testid=incoming-popup]');
  if (popup && r.shown === null) r.shown = now;
  if (!popup && r.shown !== null && r.gone === null) r.gone = now;
  if (popup && popup.dataset.ready === 'true' && r.ready === null) r.ready = now;
  const order = popup ? popup.dataset.orderId : undefined;
  if (order && (r.orders.length === 0 || r.orders[r.orders.length - 1][1] !== order)) r.orders.push([now, order]);
  for (const rec of records) for (const n of rec.addedNodes) {
    if (n.nodeType === 1 && n.matches('[data-testid=incoming-held]')) r.held.push(now);
  }
});
window.__handWatch.observe(document.body, {subtree: true, childList: true, attributes: true, attributeFilter: ['data-ready', 'data-order-id']});
if (!window.__handClicks) {
  window.__handClicks = true;
  document.addEventListener('click', (e) => {
    if (!(e.target instanceof Element) || !e.target.closest('[data-testid=incoming-accept]')) return;
    const now = performance.now();
    window.__hand.acted.push(now);
    const shown = e.target.closest('[data-order-id]');
    window.__hand.actedOn.push([now, shown ? shown.dataset.orderId : null]);
  });
  document.addEventListener('keydown', (e) => { window.__hand.keys.push(performance.now()); }, true);
}
"""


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
    # 0.8 s after it appears. The page times them from the moment the popup is put on screen, so a
    # slow WebDriver round trip cannot move them; each lands on whatever lies at the centre of the
    # accept button, as a mouse click there would. A busy machine can run the page's timer late:
    # one that comes after STRAY_CLICKS_BY_MS may no longer be a click within the popup's first
    # second (it would accept the order), so it is not made, and said.
    STRAY_CLICKS_MS = (300, 800)
    STRAY_CLICKS_BY_MS = 850

    def arm_stray_clicks(self):
        armed = self.driver.js(
            "const popupSel = arguments[0], acceptSel = arguments[1], delays = arguments[2], by = arguments[3];"
            "window.__strayClicks = [];"
            "const watch = new MutationObserver(() => {"
            "  const popup = document.querySelector(popupSel);"
            "  if (!popup) return;"
            "  watch.disconnect();"
            "  const shownAt = performance.now();"
            "  for (const delay of delays) setTimeout(() => {"
            "    const ms = Math.round(performance.now() - shownAt);"
            "    if (ms > by) { window.__strayClicks.push({ms: ms, late: true}); return; }"
            "    const button = document.querySelector(acceptSel);"
            "    const r = button ? button.getBoundingClientRect() : null;"
            "    const target = r && document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);"
            "    const ready = popup.isConnected ? popup.dataset.ready : 'gone';"
            "    if (target) target.click();"
            "    const hit = target && target.closest('[data-testid]');"
            "    window.__strayClicks.push({ms: ms, ready: ready,"
            "                               hit: hit ? hit.dataset.testid : null});"
            "  }, delay);"
            "});"
            "watch.observe(document.body, {childList: true, subtree: true});"
            "return !document.querySelector(popupSel);",
            tid("incoming-popup"), tid("incoming-accept"), list(self.STRAY_CLICKS_MS), self.STRAY_CLICKS_BY_MS)
        self.check("no popup is open before the order is placed", armed)

    def stray_clicks_ignored(self, order_id):
        def landed():
            got = self.driver.js("return window.__strayClicks || [];")
            return got if len(got) == len(self.STRAY_CLICKS_MS) else None
        clicks = wait_until("the stray clicks to land", landed,
                            detail=lambda: str(self.safe(lambda: self.driver.js("return window.__strayClicks;"))))
        log(f"stray clicks: {clicks}")
        for planned, click in zip(self.STRAY_CLICKS_MS, clicks):
            if click.get("late"):
                log(f"the click at {planned / 1000:g} s was not made: the page's timer ran it only at {click['ms']} ms")
                continue
            self.check(f"the click at {planned / 1000:g} s landed on the accept button",
                       click["hit"] == "incoming-accept", str(click))
            self.check(f"the popup did not take the click at {planned / 1000:g} s", click["ready"] == "false",
                       str(click))
        wait_until("the popup to take input", lambda: self.attr(tid("incoming-popup"), "data-ready") == "true",
                   detail=lambda: f"data-ready {self.safe(lambda: self.attr(tid('incoming-popup'), 'data-ready'))!r}, "
                                  f"order {self.safe(lambda: self.order_status(order_id))!r}")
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
        self.click_card(order_id)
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

    # ---- the rush ----------------------------------------------------------------------------------

    def spot(self, css):
        return wait_until(f"{css} on screen", lambda: self.driver.js(SPOT, css))

    def hand_clicks(self, point, gaps_ms=()):
        """Clicks at a point of the page as a hand does, through WebDriver's input actions (the
        engine's own pointer events): the pointer moves there and clicks, and clicks again after each
        gap without moving."""
        steps = [{"type": "pointerMove", "duration": 0, "x": int(point[0]), "y": int(point[1]), "origin": "viewport"}]
        for n, gap in enumerate((0,) + tuple(gaps_ms)):
            if n:
                steps.append({"type": "pause", "duration": int(gap)})
            steps += [{"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]
        self.driver.call("POST", "/actions", {"actions": [
            {"type": "pointer", "id": "hand", "parameters": {"pointerType": "mouse"}, "actions": steps}]})
        self.driver.call("DELETE", "/actions")

    def hand_keys(self, keys, gap_ms=0):
        """Presses the keys one after the other as a hand does, `gap_ms` apart."""
        steps = []
        for n, key in enumerate(keys):
            if n and gap_ms:
                steps.append({"type": "pause", "duration": int(gap_ms)})
            steps += [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]
        self.driver.call("POST", "/actions", {"actions": [{"type": "key", "id": "keys", "actions": steps}]})
        self.driver.call("DELETE", "/actions")

    def focused(self):
        return self.driver.js("const a = document.activeElement; return a ? a.getAttribute('data-testid') : null;")

    def real_keys(self, keys, gap_ms):
        """Presses keys as a real keyboard sends them, `gap_ms` apart: the X server's own key events
        (xdotool, through XTEST) to the program's window, where the keyboard's map makes Shift and
        the Tab key ISO_Left_Tab. Each key is xdotool's name of it ("shift+Tab", "Return")."""
        window = self.desktop.run(["xdotool", "search", "--name", "^Tavrena Restaurant$"]).split()
        self.check("the program's window is on the display", bool(window), str(window))
        self.desktop.run(["xdotool", "windowfocus", "--sync", window[0]])
        self.desktop.run(["xdotool", "key", "--delay", str(int(gap_ms)), *keys])

    def tab_onto_ready(self):
        """Tab, as a hand presses it, until TAYYOR has the keyboard."""
        for _ in range(10):
            if self.focused() == "ready":
                break
            self.hand_keys([KEY_TAB])
        self.check("TAYYOR beneath has the keyboard", self.focused() == "ready", str(self.focused()))

    def open_preparing(self, order_id, what="the order's detail"):
        """The order's detail, from its card among the kitchen's orders."""
        self.driver.click(tid("tab-PREPARING"))
        self.click_card(order_id)
        self.wait_present(tid("order-detail", f'[data-order-id="{order_id}"]'), what)

    def click_card(self, order_id):
        """Clicks the order's card in the orders list, scrolled to as a person finds it: however many
        orders came before it (a busy machine's burst may have accepted more), it is found."""
        self.driver.click(tid("order-card", f'[data-order-id="{order_id}"]'), within=tid("orders-list"))

    def burst_acted_after_a_pause(self, own):
        """The orders, other than `own`, that a click of the burst just made acted on, each one only
        after the page had had a whole pause without a change of the pop-up or a press held there.
        The page judges a click as it gets it: a machine too busy to pass the hand's clicks on in
        time can stretch a gap of 0.5 s past the pause, and a click after that is one the cashier
        could aim. One that acted sooner is a click the pause should have held: a failure."""
        hand = self.driver.js("return window.__hand;")
        others = []
        for at, order_id in hand["actedOn"]:
            if order_id is None or order_id == own:
                continue
            before = [t for t, shown in hand["orders"] if shown == order_id and t <= at] + [t for t in hand["held"] if t <= at]
            quiet = at - max(before) if before else None
            self.check("no click acted within the pause", quiet is not None and quiet >= HAND_PAUSE_MS,
                       f"on {order_id} {quiet} ms after the pop-up showed it or held a press: {json.dumps(hand)}")
            log(f"the machine stretched the burst: a click reached the page {quiet:.0f} ms after it last held one "
                f"or showed {order_id}, and took it, as a click after a whole pause does")
            others.append(order_id)
        return others

    def keys_acted_after_a_rest(self):
        """Whether keys of a run that began with the pop-up showing acted on its accept. The pop-up
        takes the keyboard once the keys have rested: the page judges a key as it gets it, and a
        machine too busy to pass the hand's keys on in time can stretch a gap of 0.45 s past the
        pause, so the keys after it are a run the cashier began, and may accept. One that acted
        without such a gap before it is a key the wait should have held: a failure."""
        hand = self.driver.js("return window.__hand;")
        if not hand["acted"]:
            return False
        acted = hand["acted"][0]
        gaps = [later - earlier for earlier, later in zip(hand["keys"], hand["keys"][1:])
                if hand["shown"] is not None and hand["shown"] <= later <= acted]
        rest = max(gaps, default=0)
        self.check("no key acted without a rest after the pop-up came", rest >= HAND_PAUSE_MS,
                   f"the longest gap between keys before the accept: {rest:.0f} ms: {json.dumps(hand)}")
        log(f"the machine stretched the keys on their way: {rest:.0f} ms between two as the page got them, "
            "after the pop-up came; the keys after that rest accepted, as keys the hand begins do")
        return True

    def popup_takes_clicks(self):
        wait_until("the popup to take clicks", lambda: self.attr(tid("incoming-popup"), "data-ready") == "true")

    def rush(self):
        """A rush by real pointer and keys, hands that go on clicking and keys meant for what has just
        gone: five orders in a flood accepted in the pop-up by bursts of clicks and by keys, with the
        detail's TAYYOR focused beneath; a burst on TAYYOR; a dashboard row and the pop-up's Batafsil
        ko'rish clicked twice; the customers cancelling the order shown. Each order is then where the
        hands meant it to be: any other move is a move made unseen, and there must be none."""
        meant = {}  # order id -> the statuses the hands meant it to reach

        def status_of(order_id):
            return self.order_status(order_id)

        def unseen():
            return [(oid, status_of(oid), want) for oid, want in meant.items() if status_of(oid) not in want]

        def settled(what, order_id, want):
            meant[order_id] = want
            wait_until(what, lambda: status_of(order_id) in want,
                       detail=lambda: f"status {self.safe(lambda: status_of(order_id))!r}")

        jobs = self.print_jobs_done()
        self.driver.set_window_size(*WINDOW_SIZES[0])
        # Beneath, the detail of an order in the kitchen, its TAYYOR focused by the keyboard.
        beneath = self.orders["third"]
        meant[beneath] = ("PREPARING",)
        self.driver.click(tid("nav-orders"))
        self.open_preparing(beneath)
        self.tab_onto_ready()

        # A flood: five orders at once.
        flood = [self.platform("place", kind)["id"] for kind in ("pickup", "delivery", "pickup", "delivery", "pickup")]
        for order_id in flood:
            meant[order_id] = ("PENDING",)
        self.wait_text(tid("incoming-position"), "1 / 5", what="the popup to queue the flood")
        bursts = 0
        # Four accepted by a hand that goes on clicking where accept is, four times 0.5 s apart: its
        # last clicks come more than a second after the next order took the first one's place.
        for n, order_id in enumerate(flood[:4]):
            if meant[order_id] == ACCEPTED:
                continue  # a click after a whole pause took it (said as it did)
            wait_until(f"the popup to show flood order {n + 1}", lambda oid=order_id: self.popup_order() == oid,
                       detail=lambda: f"it shows {self.safe(self.popup_order)!r}")
            self.popup_takes_clicks()
            self.driver.js(HAND_RECORDER)
            self.hand_clicks(self.spot(tid("incoming-accept")), (500, 500, 500))
            bursts += 1
            settled(f"flood order {n + 1} to be accepted", order_id, ACCEPTED)
            for other in self.burst_acted_after_a_pause(order_id):
                settled(f"order {other}, which a click after a whole pause accepted, to be accepted", other, ACCEPTED)
            self.check("the burst took one step", not unseen(), str(unseen()))
            if n == 0:
                self.shot("rush-burst-took-one-step")
        # The last by keys, and the hand presses Enter on twice as the pop-up goes (on one more order
        # when a click after a whole pause took the last of the flood).
        last = flood[4]
        if meant[last] == ACCEPTED:
            last = self.platform("place", "pickup")["id"]
            meant[last] = ("PENDING",)
        wait_until("the popup to show the last of the flood", lambda: self.popup_order() == last)
        self.popup_takes_clicks()
        self.hand_keys([KEY_TAB])
        self.check("Tab goes to accept first", self.focused() == "incoming-accept", str(self.focused()))
        self.hand_keys([KEY_ENTER, KEY_ENTER, KEY_ENTER], 300)
        settled("the last of the flood to be accepted", last, ACCEPTED)
        self.wait_absent(tid("incoming-popup"), "the popup to close")
        # The focus lands, drawn, on the detail TAYYOR lies in, where no key acts; the page takes
        # keys again once the keys meant for the pop-up have rested.
        wait_until("the focus to land on the detail", lambda: self.focused() == "order-detail", detail=lambda: str(self.focused()))
        wait_until("the page beneath to take keys again", lambda: not self.driver.js("return " + PAGE_PAUSED + ";"))
        self.check("the keys meant for the pop-up moved nothing beneath", not unseen(), str(unseen()))

        # A burst on TAYYOR of a pickup order: it is ready, not handed over.
        pickup = flood[0]
        self.driver.click(tid("tab-PREPARING"))
        self.click_card(pickup)
        self.wait_present(tid("order-detail", f'[data-order-id="{pickup}"]'), "the pickup order's detail")
        wait_until("its buttons to take clicks", lambda: self.attr(tid("actions"), "data-ready") == "true")
        self.hand_clicks(self.spot(tid("ready")), (650, 650))
        settled("the pickup order to be ready", pickup, ("READY_FOR_PICKUP",))
        wait_until("the hand-over to take clicks", lambda: self.attr(tid("actions"), "data-ready") == "true")
        self.check("the burst on TAYYOR handed nothing over", not unseen(), str(unseen()))

        # A double click on its dashboard row, the row lying where the hand-over button will be. The
        # desk's live orders may move the rows as the hand travels there (more of them on a machine
        # that stretched the bursts): the page says which row the press landed on, and a hand that
        # opened another order goes back and aims again, as a person would.
        hand_over = self.spot(tid("hand-over"))
        for _ in range(3):
            self.driver.click(tid("nav-dashboard"))
            self.wait_present(tid("order-row", f'[data-order-id="{pickup}"]'), "the ready order's row")
            span = wait_until("the row to lie where the hand-over will be", lambda: self.driver.js(ROW_TO, pickup, hand_over[1]))
            self.check("the row lies under the hand", span[0] <= hand_over[1] <= span[1], str(span))
            rows = self.driver.js("return [...document.querySelectorAll('[data-testid=order-row]')].map((r) => r.dataset.orderId);")
            moves_before = {oid: len(self.platform("moves", oid)["statuses"]) for oid in rows}
            self.driver.js(ROW_PRESSED)
            self.hand_clicks(hand_over, (250,))
            pressed = wait_until("the press to land", lambda: self.driver.js(
                "const p = window.__rowPressed; return p === null ? null : [p];"))[0]
            if pressed == pickup:
                break
            log(f"the dashboard's rows moved under the hand: its press landed on {pressed!r}; it aims again")
            if pressed:
                self.wait_present(tid("order-detail", f'[data-order-id="{pressed}"]'), "the order the press landed on")
                wait_until("that detail to take clicks", lambda: self.attr(tid("actions"), "data-ready") == "true")
                moved = self.platform("moves", pressed)["statuses"][moves_before.get(pressed, 0):]
                self.check("the double click moved nothing of the order it landed on", not moved, str(moved))
        self.wait_present(tid("order-detail", f'[data-order-id="{pickup}"]'), "the ready order's detail")
        self.check("the detail's hand-over came where the row was",
                   self.driver.js(HIT, *hand_over)[0] == "hand-over", str(self.driver.js(HIT, *hand_over)))
        wait_until("the detail to take clicks", lambda: self.attr(tid("actions"), "data-ready") == "true")
        self.check("the double click handed nothing over", not unseen(), str(unseen()))
        self.shot("rush-row-double-click")

        # Batafsil ko'rish clicked twice: the order opens, and nothing else is chosen or moved.
        looked_at = self.platform("place", "delivery")["id"]
        meant[looked_at] = ("PENDING",)
        wait_until("the popup to show the order", lambda: self.popup_order() == looked_at)
        self.popup_takes_clicks()
        self.hand_clicks(self.spot(tid("incoming-details")), (250,))
        self.wait_present(tid("order-detail", f'[data-order-id="{looked_at}"]'), "the order's detail")
        wait_until("the screen to take clicks", lambda: self.attr(tid("actions"), "data-ready") == "true")
        self.check("the detail still shows the order looked at",
                   self.attr(tid("order-detail"), "data-order-id") == looked_at,
                   str(self.attr(tid("order-detail"), "data-order-id")))
        self.check("the double click moved nothing", not unseen(), str(unseen()))

        # The customers cancel while the hand is on its way to accept.
        pair = [self.platform("place", kind)["id"] for kind in ("pickup", "delivery")]
        wait_until("the popup to show the pair", lambda: self.popup_order() in pair)
        self.popup_takes_clicks()
        accept = self.spot(tid("incoming-accept"))
        cancelled = self.platform("cancel-waiting")["cancelled"]
        self.check("the customers cancelled the waiting orders", cancelled >= 3, str(cancelled))
        for order_id in pair + [looked_at]:
            meant[order_id] = ("CANCELLED",)
        self.wait_present(tid("incoming-gone"), "the popup to say the order was cancelled")
        self.hand_clicks(accept, (300,))
        self.check("the popup says it where the order was", "bekor qilindi" in (self.text(tid("incoming-gone")) or ""),
                   str(self.text(tid("incoming-gone"))))
        self.shot("rush-order-cancelled-under-the-hand")
        self.popup_takes_clicks()
        self.hand_keys([KEY_ESCAPE])
        self.wait_absent(tid("incoming-popup"), "the popup to close")

        # Every order where the hands meant it, and each accepted one's kitchen ticket printed.
        wait_until("the accepted orders' tickets to print", lambda: self.print_jobs_done() >= jobs + len(flood),
                   LIVE_TIMEOUT_S, detail=lambda: f"{self.safe(self.print_jobs_done) - jobs} of {len(flood)}")
        moves = {oid: self.platform("count", "PATCH", f"/api/orders/{oid}")["count"] for oid in meant}
        made_unseen = unseen()
        for oid, want in meant.items():
            log(f"  rush order {oid}: {status_of(oid)} (meant {'/'.join(want)}), {moves[oid]} move(s) sent")
        log(f"rush: {len(meant)} orders, {sum(moves.values())} moves sent, {bursts} bursts of clicks, "
            f"{len(made_unseen)} moves made unseen")
        self.check("no move was made unseen", not made_unseen, str(made_unseen))

    def hand_actions(self, pointer=(), keys=()):
        """One chain of WebDriver input actions for the pointer and the keys, in step (each tick of
        one source lasts as long as the same tick of the other)."""
        sources = []
        if pointer:
            sources.append({"type": "pointer", "id": "hand", "parameters": {"pointerType": "mouse"}, "actions": list(pointer)})
        if keys:
            sources.append({"type": "key", "id": "keys", "actions": list(keys)})
        self.driver.call("POST", "/actions", {"actions": sources})
        self.driver.call("DELETE", "/actions")

    @staticmethod
    def key_steps(keys, gap_ms):
        """Key presses `gap_ms` apart: a key is a name, or a tuple of keys pressed together."""
        steps = []
        for n, key in enumerate(keys):
            if n and gap_ms:
                steps.append({"type": "pause", "duration": int(gap_ms)})
            chord = key if isinstance(key, tuple) else (key,)
            steps += [{"type": "keyDown", "value": k} for k in chord]
            steps += [{"type": "keyUp", "value": k} for k in reversed(chord)]
        return steps

    def rush_keys_and_aim(self):
        """A cashier's keys and aim at rush hour: keys already walking the screen as an order comes,
        keys meant for the pop-up after it has gone, and a hand that travels onto accept after the
        order shows and clicks on. Nothing moves that the hands did not mean, and no press aimed at
        accept is lost once the order's pause is over; both figures are printed."""
        meant = {}
        jobs = self.print_jobs_done()
        accepted = []

        def unseen():
            return [(oid, self.order_status(oid), want) for oid, want in meant.items() if self.order_status(oid) not in want]

        def accepted_at_platform(order_id):
            meant[order_id] = ACCEPTED
            accepted.append(order_id)
            wait_until("the order to be accepted", lambda: self.order_status(order_id) in ACCEPTED,
                       detail=lambda: f"status {self.safe(lambda: self.order_status(order_id))!r}")

        def takes_keys_again():
            wait_until("the screen beneath to take keys again", lambda: self.driver.js(
                "return !" + PAGE_PAUSED + " && document.activeElement !== document.body;"))

        def popup_has_keyboard():
            wait_until("the pop-up to take the keyboard, and presses", lambda: self.focused() == "incoming-popup"
                       and self.attr(tid("incoming-popup"), "data-ready") == "true", detail=lambda: str(self.focused()))

        self.driver.set_window_size(*WINDOW_SIZES[0])
        self.driver.click(tid("nav-orders"))
        self.driver.click(tid("tab-PREPARING"))
        # Beneath, the first order of the kitchen's list.
        self.wait_present(tid("order-card"), "the kitchen's orders")
        beneath = self.attr(tid("order-card"), "data-order-id")
        meant[beneath] = (self.order_status(beneath),)
        card = tid("order-card", f'[data-order-id="{beneath}"]')
        self.driver.click(card)
        self.wait_present(tid("order-detail", f'[data-order-id="{beneath}"]'), "the order's detail")

        # Keys on their way: the keyboard walks back and forth on the orders screen, a key every
        # 0.45 s, while an order comes; the run ends with an Enter. The keys never reach the pop-up.
        self.driver.js(HAND_RECORDER)
        walking = [KEY_TAB if n % 2 else (KEY_SHIFT, KEY_TAB) for n in range(22)] + [KEY_ENTER]
        placed = {}
        placer = threading.Timer(1.0, lambda: placed.update(self.platform("place", "pickup")))
        placer.start()
        self.hand_actions(keys=self.key_steps(walking, 450))
        placer.join()
        order_id = placed["id"]
        meant[order_id] = ("PENDING",)
        shown = self.driver.js("return window.__hand.shown;")
        self.check("the order came while the keys were on their way", shown is not None, str(shown))
        if self.keys_acted_after_a_rest():
            accepted_at_platform(order_id)  # the keys after the rest were a run the hand began (said)
        self.check("the keys on their way moved nothing", not unseen(), str(unseen()))
        if order_id not in accepted:
            popup_has_keyboard()
            self.shot("rush-keys-in-flight-held")
            self.hand_keys([KEY_TAB, KEY_ENTER], 150)
            accepted_at_platform(order_id)
        self.wait_absent(tid("incoming-popup"), "the pop-up to close")

        # Keys meant for the pop-up after it has gone: TAYYOR beneath has the keyboard; the order is
        # accepted by keys, and Enter follows 1.2 s and 1.7 s later, then Tab and Enter.
        takes_keys_again()
        self.driver.click(card)
        self.tab_onto_ready()
        order_id = self.platform("place", "delivery")["id"]
        meant[order_id] = ("PENDING",)
        popup_has_keyboard()
        self.hand_actions(keys=self.key_steps([KEY_TAB, KEY_ENTER], 150) + [{"type": "pause", "duration": 1200}]
                          + self.key_steps([KEY_ENTER, KEY_ENTER], 500))
        accepted_at_platform(order_id)
        self.wait_absent(tid("incoming-popup"), "the pop-up to close")
        self.check("the keys meant for the pop-up moved nothing beneath", not unseen(), str(unseen()))
        wait_until("the focus to land on the detail", lambda: self.focused() == "order-detail", detail=lambda: str(self.focused()))

        # Both hands: the mouse for the pop-up, the keys for the page. TAYYOR beneath has the
        # keyboard; a click accepts the order in the pop-up, and the keys go on as if it were still
        # there. Twice: Enter 1.2 s after the click, then Tab at 2.0 s and Enter 0.35 s after it;
        # then Tab at 2.5 s and Enter 0.35 s after it. Nothing moves or prints beneath: the Tab
        # takes the focus from the detail to the control after TAYYOR, drawn, and the Enter after it
        # is kept and said. Once the keys have rested there, an Enter is that control's.
        takes_keys_again()
        self.hand_keys([KEY_ARROW_UP])
        self.check("an arrow puts the focus back on TAYYOR", self.focused() == "ready", str(self.focused()))
        self.hand_keys([KEY_TAB])
        after_ready = self.focused()
        self.check("the control after TAYYOR is the cancel", after_ready == "cancel", str(after_ready))

        def accept_by_click(then_keys=()):
            """An order comes over TAYYOR, which has the keyboard, and a click accepts it; the keys
            `then_keys` (WebDriver's steps, with their pauses) come right after the click."""
            order_id = self.platform("place", "pickup")["id"]
            meant[order_id] = ("PENDING",)
            popup_has_keyboard()
            accept = self.spot(tid("incoming-accept"))
            self.hand_actions(pointer=[{"type": "pointerMove", "duration": 250, "x": int(accept[0]), "y": int(accept[1]), "origin": "viewport"},
                                       {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}])
            if then_keys:
                self.hand_actions(keys=list(then_keys))
            accepted_at_platform(order_id)
            self.wait_absent(tid("incoming-popup"), "the pop-up to close")

        def kept_and_said(what, focus, chosen=None):
            """Nothing moved or opened, the focus is on `focus`, and the page said what to do: rest, on
            a control the cashier chose (`chosen`), or choose it first, on one a key meant for the
            pop-up reached; None where the machine's pace decides which (a key near the pause's end)."""
            self.check(f"{what}: moved nothing beneath", not unseen(), str(unseen()))
            self.check(f"{what}: opened nothing", not self.driver.js("return document.querySelector('[role=dialog]') !== null;"))
            self.check(f"{what}: the focus, drawn", self.focused() == focus, str(self.focused()))
            note = self.driver.js("const n = document.querySelector('[data-testid=key-note]'); return n && n.textContent;") or ""
            rest, choose = "Enter bosing" in note, "tanlanmagan" in note and "Enter" not in note
            said = {True: rest, False: choose, None: rest or choose}[chosen]
            self.check(f"{what}: the page says the key was kept, and what to do", said, repr(note))
            if rest:
                # A control the cashier chose takes keys once they have rested; one not chosen, never.
                wait_until("the keys to rest", lambda: not self.driver.js("return " + KEYS_WAIT + ";"))

        def stray_tab_after_click(what, start="ready", reaches=None):
            """From `start` (TAYYOR), a click accepts an order in the pop-up and a Tab follows 0.3 s
            later, meant for it, reaching the control after it (`reaches`: the cancel). A machine too
            busy may pass the Tab on to the page past the close's pause, where it chooses that
            control: the page's clock tells, and then it is said and tried again with the next order."""
            reaches = reaches or after_ready
            for _ in range(3):
                for _ in range(4):
                    if self.focused() == start:
                        break
                    self.hand_actions(keys=self.key_steps([(KEY_SHIFT, KEY_TAB)], 0))
                self.check(f"{what}: Shift+Tab back onto {start}", self.focused() == start, str(self.focused()))
                self.driver.js(HAND_RECORDER)
                accept_by_click([{"type": "pause", "duration": 300}] + self.key_steps([KEY_TAB], 0))
                self.check(f"{what}: the stray Tab reached {reaches}", self.focused() == reaches, str(self.focused()))
                hand = self.driver.js("return window.__hand;")
                late = [t - hand["gone"] for t in hand["keys"] if hand["gone"] is not None and t >= hand["gone"]]
                if late and late[0] < HAND_PAUSE_MS - 50:
                    return
                log(f"{what}: the page got the stray Tab {late[0] if late else float('nan'):.0f} ms after the pop-up went, "
                    f"past the close's pause: it chose {reaches}; again with the next order")
            self.check(f"{what}: a stray Tab within the close's pause in three tries", False)

        def choose_and_cancel(when):
            """From the cancel the keys reached: Shift+Tab, Tab onto it, and an Enter once the hand has
            rested (its bar gone, as the cashier sees it) opens its question (nothing aimed is lost);
            Escape closes it."""
            self.hand_actions(keys=self.key_steps([(KEY_SHIFT, KEY_TAB), KEY_TAB], 150))
            self.check(f"{when}: Shift+Tab, Tab back on the cancel", self.focused() == after_ready, str(self.focused()))
            wait_until("the keys to rest on the chosen cancel", lambda: not self.driver.js("return " + KEYS_WAIT + ";"))
            self.hand_keys([KEY_ENTER])
            self.wait_present(tid("cancel-dialog"), f"{when}: a rested Enter on the chosen cancel to open its question")
            self.hand_keys([KEY_ESCAPE])
            self.wait_absent(tid("cancel-dialog"), "the cancel's question to close")

        for gaps in (((1200, KEY_ENTER), (800, KEY_TAB), (350, KEY_ENTER)), ((2500, KEY_TAB), (350, KEY_ENTER))):
            self.hand_actions(keys=self.key_steps([(KEY_SHIFT, KEY_TAB)], 0))
            self.check("Shift+Tab puts it back on TAYYOR", self.focused() == "ready", str(self.focused()))
            keys = []
            for gap, key in gaps:
                keys += [{"type": "pause", "duration": gap}] + self.key_steps([key], 0)
            accept_by_click(keys)
            pattern = ", ".join(f"{'Tab' if key == KEY_TAB else 'Enter'} +{gap} ms" for gap, key in gaps)
            kept_and_said(f"the keys after the click ({pattern})", after_ready)
        self.shot("rush-keys-after-click-kept")
        self.hand_keys([KEY_ENTER])
        self.wait_present(tid("cancel-dialog"), "a rested Enter to open the cancel's question")
        self.hand_keys([KEY_ESCAPE])
        self.wait_absent(tid("cancel-dialog"), "the cancel's question to close")
        self.check("the cancel's question gave the focus back", self.focused() == after_ready, str(self.focused()))

        # Shift+Tab from where the focus landed, as a real keyboard sends it (Shift and the Tab key,
        # which the keyboard's map makes ISO_Left_Tab), and its Enter 0.3 s later: the focus goes
        # to the stop before TAYYOR, and the Enter is kept, however long after the close it comes.
        self.hand_actions(keys=self.key_steps([(KEY_SHIFT, KEY_TAB), (KEY_SHIFT, KEY_TAB)], 0))
        before_ready = self.focused()
        self.hand_keys([KEY_TAB])
        self.check("the focus is back on TAYYOR", self.focused() == "ready", str(self.focused()))
        accept_by_click()
        wait_until("the focus to land on the detail", lambda: self.focused() == "order-detail", detail=lambda: str(self.focused()))
        self.real_keys(["shift+Tab", "Return"], 300)
        kept_and_said("Shift+Tab and Enter by a real keyboard after the click", before_ready)

        # The hand's second try: a Tab 0.3 s after the click (meant for the pop-up), then, seeing
        # nothing happen, Tab at 2.0 s and Enter 0.3 s after it. The second run is kept too.
        self.hand_keys([KEY_TAB])
        self.hand_keys([KEY_TAB, KEY_TAB])
        second_try = self.focused()
        self.hand_actions(keys=self.key_steps([(KEY_SHIFT, KEY_TAB), (KEY_SHIFT, KEY_TAB)], 0))
        self.check("the focus is back on TAYYOR for the second try", self.focused() == "ready", str(self.focused()))
        accept_by_click([{"type": "pause", "duration": 300}] + self.key_steps([KEY_TAB], 0)
                        + [{"type": "pause", "duration": 1700}] + self.key_steps([KEY_TAB], 0)
                        + [{"type": "pause", "duration": 300}] + self.key_steps([KEY_ENTER], 0))
        kept_and_said("a Tab at +0.3 s, then Tab and Enter at +2.0 s", second_try, chosen=True)
        self.shot("rush-keys-second-try-kept")

        # A flustered hand: a Tab 0.3 s after the click (meant for the pop-up) reaches the cancel,
        # then Enter, Enter, Enter 1.3 s apart. The cancel was never chosen: none of them acts, each
        # is said; Shift+Tab, Tab onto it choose it, and a rested Enter opens its question.
        stray_tab_after_click("the hammered Enter")
        self.hand_actions(keys=[{"type": "pause", "duration": 1000}] + self.key_steps([KEY_ENTER, KEY_ENTER, KEY_ENTER], 1300))
        kept_and_said("a stray Tab at +0.3 s, then Enter three times 1.3 s apart", after_ready, chosen=False)
        self.shot("rush-keys-hammered-enter-kept")
        choose_and_cancel("after the hammered Enter")

        # Two pop-ups: the stray Tab after the first one's click leaves the cancel unchosen; a second
        # order comes and is accepted by a click; the arrow back from where the focus landed finds
        # the cancel as the hand left it, and a rested Enter there is kept and said.
        stray_tab_after_click("two pop-ups")
        accept_by_click()
        wait_until("the focus to land again", lambda: self.focused() not in (after_ready, "incoming-popup"),
                   detail=lambda: str(self.focused()))
        self.hand_actions(keys=self.key_steps([KEY_ARROW_DOWN], 0) + [{"type": "pause", "duration": 1100}] + self.key_steps([KEY_ENTER], 0))
        kept_and_said("a stray Tab, a second pop-up, the arrow back and a rested Enter", after_ready, chosen=False)
        choose_and_cancel("after two pop-ups")

        # A hand that travels onto accept 0.3 s after the order shows and clicks every 0.6 s.
        takes_keys_again()
        self.driver.js(HAND_RECORDER)
        self.hand_actions(pointer=[{"type": "pointerMove", "duration": 0, "x": 20, "y": 20, "origin": "viewport"}])
        order_id = self.platform("place", "pickup")["id"]
        meant[order_id] = ("PENDING",)
        self.wait_present(tid("incoming-accept"), "the pop-up's accept")
        accept = self.spot(tid("incoming-accept"))
        click = [{"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]
        steps = [{"type": "pointerMove", "duration": 300, "x": int(accept[0]), "y": int(accept[1]), "origin": "viewport"},
                 {"type": "pause", "duration": 300}] + click
        for _ in range(3):
            steps += [{"type": "pause", "duration": 600}] + click
        self.hand_actions(pointer=steps)
        accepted_at_platform(order_id)
        hand = self.driver.js("return window.__hand;")
        acted = hand["acted"][0] if hand["acted"] else None
        lost = [t for t in hand["held"] if hand["ready"] is not None and t > hand["ready"] and (acted is None or t < acted)]
        self.check("the aimed hand's click on accept reached the page", acted is not None, json.dumps(hand))
        statuses = self.platform("moves", order_id)["statuses"]
        self.check("the accept went once", statuses.count("CONFIRMED") == 1, str(statuses))

        # The keyboard cashier's costs, counted as the page gets the keys: an order comes over
        # TAYYOR of the order the aimed hand accepted (at the top of the kitchen's list, where the
        # list need not scroll), which has the keyboard; Tab and Enter accept it, and after that
        # close, the arrow back onto TAYYOR (seen before the pop-up came) and an Enter once the hand
        # has rested there mark that order ready.
        takes_keys_again()
        beneath = accepted[-1]
        self.open_preparing(beneath, "the detail of the order the aimed hand accepted")
        self.tab_onto_ready()
        count_keys = ("window.__keysCounted = 0; if (!window.__keyCounter) { window.__keyCounter = true;"
                      " addEventListener('keydown', () => { window.__keysCounted += 1; }, true); }")
        order_id = self.platform("place", "pickup")["id"]
        meant[order_id] = ("PENDING",)
        popup_has_keyboard()
        self.driver.js(count_keys)
        self.hand_keys([KEY_TAB, KEY_ENTER], 150)
        accepted_at_platform(order_id)
        accept_keys = self.driver.js("return window.__keysCounted;")
        self.wait_absent(tid("incoming-popup"), "the pop-up to close")
        wait_until("the focus to land on the detail", lambda: self.focused() == "order-detail", detail=lambda: str(self.focused()))
        self.driver.js(count_keys)
        before = self.order_status(beneath)
        self.hand_actions(keys=self.key_steps([KEY_ARROW_DOWN], 0) + [{"type": "pause", "duration": 1100}] + self.key_steps([KEY_ENTER], 0))
        wait_until("TAYYOR's Enter to mark the order beneath ready", lambda: self.order_status(beneath) != before,
                   detail=lambda: f"status {self.safe(lambda: self.order_status(beneath))!r}, focus {self.safe(self.focused)!r}")
        meant[beneath] = (self.order_status(beneath),)
        ready_keys = self.driver.js("return window.__keysCounted;")
        log(f"keyboard cashier: an accept in the pop-up took {accept_keys} keys (Tab, Enter); TAYYOR after a keyboard close "
            f"took {ready_keys} keys (the arrow back, then Enter 1.1 s later)")
        self.check("an accept by keys takes 2 keys", accept_keys == 2, str(accept_keys))
        self.check("TAYYOR after a keyboard close takes 2 keys", ready_keys == 2, str(ready_keys))

        # Another device moves the order under a control a stray key reached: a pickup order in the
        # kitchen, the focus on the control before its TAYYOR; an order comes over it and a click
        # accepts it, and a Tab 0.3 s after the click, meant for the pop-up, reaches TAYYOR. Then
        # the kitchen's tablet marks the order ready: the desk puts the focus on MIJOZGA TOPSHIRILDI,
        # which took TAYYOR's place, and nobody chose it. An Enter a moment later hands nothing
        # over, and is said; the order's moves, read from the platform, hold no move of the desk's
        # after its accept. Moved onto (Shift+Tab, Tab), a rested Enter hands it over: nothing aimed is lost.
        takes_keys_again()
        kitchen = self.platform("place", "pickup")["id"]
        meant[kitchen] = ("PENDING",)
        popup_has_keyboard()
        self.hand_keys([KEY_TAB, KEY_ENTER], 150)
        accepted_at_platform(kitchen)
        self.wait_absent(tid("incoming-popup"), "the pop-up to close")
        takes_keys_again()
        self.open_preparing(kitchen, "the kitchen's new pickup order")
        self.tab_onto_ready()
        self.hand_actions(keys=self.key_steps([(KEY_SHIFT, KEY_TAB)], 0))
        stray_tab_after_click("another device's move", start=self.focused(), reaches="ready")
        desks_moves = self.platform("moves", kitchen)["statuses"]
        for status in ("PREPARING", "READY_FOR_PICKUP"):
            self.platform("elsewhere", kitchen, status)
        meant[kitchen] = ("READY_FOR_PICKUP",)
        wait_until("the desk to put the focus on MIJOZGA TOPSHIRILDI", lambda: self.focused() == "hand-over",
                   detail=lambda: str(self.focused()))
        self.hand_actions(keys=[{"type": "pause", "duration": 1500}] + self.key_steps([KEY_ENTER], 0))
        kept_and_said("another device's move between a stray Tab and an Enter", "hand-over", chosen=False)
        self.shot("rush-keys-another-device-kept")
        after = self.platform("moves", kitchen)["statuses"]
        self.check("the desk made no move of the order after another device's", after == desks_moves, f"{desks_moves} → {after}")
        self.hand_actions(keys=self.key_steps([(KEY_SHIFT, KEY_TAB), KEY_TAB], 150))
        self.check("Shift+Tab, Tab back on MIJOZGA TOPSHIRILDI", self.focused() == "hand-over", str(self.focused()))
        wait_until("the keys to rest on the chosen hand-over", lambda: not self.driver.js("return " + KEYS_WAIT + ";"))
        self.hand_keys([KEY_ENTER])
        meant[kitchen] = ("DELIVERED",)
        wait_until("a rested Enter on the chosen hand-over to hand the order over", lambda: self.order_status(kitchen) == "DELIVERED",
                   detail=lambda: f"status {self.safe(lambda: self.order_status(kitchen))!r}")

        wait_until("the accepted orders' tickets to print", lambda: self.print_jobs_done() >= jobs + len(accepted),
                   LIVE_TIMEOUT_S, detail=lambda: f"{self.safe(self.print_jobs_done) - jobs} of {len(accepted)}")
        made_unseen = unseen()
        log(f"rush by keys and aim: {len(meant)} orders, {len(made_unseen)} moves made unseen, "
            f"{len(lost)} aimed presses lost past the pause (the pop-up took presses {hand['ready'] - hand['shown']:.0f} ms "
            f"after it showed; the click that accepted came {acted - hand['shown']:.0f} ms after it)")
        self.check("no move was made unseen", not made_unseen, str(made_unseen))
        self.check("no aimed press was lost past the pause", not lost, json.dumps(hand))
        self.check("nothing printed but the accepted orders' tickets", self.print_jobs_done() == jobs + len(accepted),
                   f"{self.print_jobs_done() - jobs} printed for {len(accepted)} accepted")

