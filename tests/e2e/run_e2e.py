#!/usr/bin/env python3
"""End-to-end test of the desk: the real program, driven the way a restaurant's staff use it.

  run_e2e.py --program BIN --platform BIN --api-base-url URL --out DIR

BIN (--program) is the automation build of the program (Tavrena-Restaurant-automation), whose
window WebKitWebDriver may drive; it is compiled against URL, where the platform program
(--platform, tavrena-platform --steered) is started and steered through its standard input.
Everything runs in a private desktop (tests/support/desktop.py): Xvfb with its own session bus,
an unlocked throwaway keyring, a notification server (python3-dbusmock) and temporary XDG
folders. Each step leaves a screenshot in DIR
(NN-step.png); a failed step leaves NN-step-FAILED.png and the end of every log.

The walk: first start and login screen; a wrong password; the manager signs in; the menu with its
photos, a dish switched off and on, a new dish with a photo chosen through the page, its price
changed, and an add-on group with two options sent for review (screenshots of the menu, the editor
and the add-ons dialog at 1280x800 and 1024x660); the printing tab chooses the kitchen printer and
switches automatic printing on; a new order arrives on the live-events stream (popup, ring,
sidebar badge); accept, and its kitchen ticket prints by itself; mark ready, and the ticket is
printed again by hand; a second order is rejected with a reason; the stream drops and comes back
without losing an order; the platform answers 401 and the desk returns to the login screen;
signing in again, quitting and starting again restores the session, and automatic printing does
not print the ticket again; signing out removes it from the keyring. The manager signs in again:
the dashboard's balance card shows the platform's balance, today's share, commission and rate; its
details button opens the reports screen on the balance tab; the four tabs (overview, payment
methods, balance and ledger, dishes) show the platform's figures of today, then of the last 7 days
and of today again; an export while the Downloads folder is missing fails and makes no folder; once
the folder is back, two exports land in it under the platform's name and its "(2)" form, each with
exactly the bytes the platform serves for the period (size and SHA-256). The private desktop has the
user folders a desktop session makes, its Downloads folder under a translated name ($HOME/Yuklab
olinganlar, as user-dirs.dirs names it and GLib reads it); only the step that proves the refusal
takes it away.
Screenshots of the balance card and of each tab at 1280x800, with the end of each long tab beside
them. Then the manager closes and reopens the restaurant (the board follows), changes its phone,
reads the journal, creates a staff account, and that account signs in as staff without the
manager's sections.

Printing goes to the private print server of tests/printing/with_cupsd.sh, which the test is run
through (CUPS_SERVER, TAVRENA_CUPS_OUT): its "Kitchen" queue writes each ticket as a PDF file,
read back with pdftotext and pictured with pdftoppm beside the screenshots.
"""

import argparse
import base64
import ctypes
import hashlib
import json
import os
import queue
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time
import traceback
import urllib.error
import urllib.parse
import urllib.request
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from desktop import Desktop, DesktopError, LineReader, stop_group  # noqa: E402

# Generous limits: every wait ends as soon as its condition holds.
START_TIMEOUT_S = 60
UI_TIMEOUT_S = 30
LIVE_TIMEOUT_S = 60  # stream reconnects back off up to 30 s
SUITE_TIMEOUT_S = 720
POLL_S = 0.1

MANAGER = ("menejer", "demo1234")
MANAGER_NAME = "Dilnoza Karimova"
ROLE_MANAGER_TEXT = "Restoran rahbari"
WRONG_PASSWORD_TEXT = "Login yoki parol noto'g'ri."
TEXT_RECONNECTING = "Qayta ulanmoqda…"
TEXT_CONNECTED = "Jonli aloqa ulandi"
TEXT_EXPIRED_TITLE = "Sessiya tugadi"
REJECT_REASON = "Restoran band — buyurtma ko'p"
# The requests for the older pages of the order list.
LIST_OLDER_PAGES = "/api/orders?timeline=0&before="
NEW_DISH = "Qovurma lag'mon"
NEW_DISH_PHOTO = Path(__file__).resolve().parents[2] / "assets" / "dishes" / "med_lagmon.jpg"
WINDOW_SIZES = ((1280, 800), (1024, 660))
NEW_PHONE = "+998 71 200 77 77"
NEW_STAFF = {"name": "Sardor Rahimov", "login": "sardor.r", "password": "Kassa2025yangi"}
SECRET_ATTRIBUTES = ["service", "uz.tavrena.restaurant", "username", "staff-session"]
PRINTER = "Kitchen"
CUPS_OUT = os.environ.get("TAVRENA_CUPS_OUT")
TEXT_SAVED = "Saqlandi"
REPORT_TABS = ("overview", "methods", "balance", "dishes")
REPORT_SIZE = (1280, 800)
# Where the program saves exports: the Downloads folder the private desktop's user-dirs.dirs
# names (GLib's user special folder), under a name other than the default so that the walk shows
# the program reads it.
DOWNLOADS_NAME = "Yuklab olinganlar"
TEXT_CANNOT_SAVE = "Faylni saqlab bo'lmadi."
ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf"


# Whether a click at the element's centre reaches it: the element is laid out and the topmost
# thing there (what takes pointer events) is the element or inside it. An element out of the view
# is brought into it first, as the driver's click would.
TAKES_CLICKS = """
// An option is chosen through its list, which is what must take the click.
const el = arguments[0].tagName === "OPTION" ? arguments[0].closest("select") : arguments[0];
if (!el || !el.isConnected) return false;
el.scrollIntoView({block: "nearest", inline: "nearest"});
const r = el.getBoundingClientRect();
if (r.width === 0 || r.height === 0) return false;
const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
return hit !== null && (hit === el || el.contains(hit));
"""
FIELD_VALUE = "const el = document.querySelector(arguments[0]); return el ? el.value : null;"
# Watches the width of what matches arguments[0] from the page's own timer until STOP_WATCHING:
# how many looks, and the narrowest width seen (0 when it was gone).
WATCH_WIDTH = """
const css = arguments[0];
const seen = {looks: 0, narrowest: 1e9};
const look = () => {
  const el = document.querySelector(css);
  seen.narrowest = Math.min(seen.narrowest, el ? el.getBoundingClientRect().width : 0);
  seen.looks += 1;
};
look();
window.__tavrenaWatch = {seen, timer: setInterval(look, 5), look};
return true;
"""
STOP_WATCHING = """
const w = window.__tavrenaWatch;
if (!w) return null;
clearInterval(w.timer);
w.look();
delete window.__tavrenaWatch;
return w.seen;
"""
# For a failure message: what stands at the centre of the index-th match, and the page's media.
AT_CENTRE = """
const el = document.querySelectorAll(arguments[0])[arguments[1]];
if (!el) return "no element";
const r = el.getBoundingClientRect();
const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
const name = (e) => e ? e.tagName.toLowerCase() + (e.dataset.testid ? "[" + e.dataset.testid + "]" : "") : "nothing";
return `${name(hit)}, box ${Math.round(r.width)}x${Math.round(r.height)}, print media ${matchMedia("print").matches}`;
"""


class StepFailed(Exception):
    pass


def log(msg):
    print(msg, flush=True)


def wait_until(what, predicate, timeout=UI_TIMEOUT_S, detail=None):
    """The first true value of predicate(), polled until the time-out; StepFailed after it."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = predicate()
            if value:
                return value
        except StepFailed:
            raise
        except Exception as err:  # the page may be between two renders
            last_error = err
        if time.monotonic() > deadline:
            extra = detail() if detail else ""
            if last_error is not None:
                extra += f" (last error: {last_error})"
            raise StepFailed(f"{what}: not within {timeout} s{': ' + extra if extra else ''}")
        time.sleep(POLL_S)


def safe(fn):
    """fn()'s value, or the error it raised: only for failure messages."""
    try:
        return fn()
    except Exception as err:
        return f"<{err}>"


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def close_x11_window(display, title):
    """Sends WM_DELETE_WINDOW to the top-level window named `title` (through libX11)."""
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                             ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                             ctypes.POINTER(ctypes.c_uint)]
    x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    dpy = x.XOpenDisplay(display.encode())
    if not dpy:
        raise StepFailed(f"cannot open display {display}")
    try:
        root = x.XDefaultRootWindow(dpy)
        found = []

        def walk(window):
            name = ctypes.c_char_p()
            if x.XFetchName(dpy, window, ctypes.byref(name)) and name.value is not None:
                if name.value.decode("utf-8", "replace") == title:
                    found.append(window)
                x.XFree(name)
            root_ret, parent_ret = ctypes.c_ulong(), ctypes.c_ulong()
            children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
            if x.XQueryTree(dpy, window, ctypes.byref(root_ret), ctypes.byref(parent_ret), ctypes.byref(children),
                            ctypes.byref(count)):
                kids = [children[i] for i in range(count.value)]
                if children:
                    x.XFree(children)
                for kid in kids:
                    walk(kid)

        walk(root)
        if not found:
            raise StepFailed(f"no window named {title!r} on {display}")
        protocols = x.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        delete = x.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        for window in found:
            ev = Event()
            ev.xclient.type = 33  # ClientMessage
            ev.xclient.window = window
            ev.xclient.message_type = protocols
            ev.xclient.format = 32
            ev.xclient.data[0] = delete
            ev.xclient.data[1] = 0  # CurrentTime
            x.XSendEvent(dpy, window, 0, 0, ctypes.byref(ev))
        x.XFlush(dpy)
    finally:
        x.XCloseDisplay(dpy)


# ---- the platform double --------------------------------------------------------------------------

class Platform:
    """The platform double, one JSON answer a line for each command."""

    def __init__(self, binary, port, logs):
        self.binary = binary
        self.port = port
        self.logs = logs
        self.proc = None
        self.answers = queue.Queue()
        self.lock = threading.Lock()

    def start(self, env):
        self.proc = subprocess.Popen([self.binary, "--steered", "--port", str(self.port)], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=open(os.path.join(self.logs, "platform.log"), "w"),
                                     env=env, start_new_session=True)
        threading.Thread(target=self._read, daemon=True).start()
        ready = self._answer(START_TIMEOUT_S)
        if "ready" not in ready:
            raise StepFailed(f"the platform double did not start: {ready}")
        log(f"platform double at {ready['ready']}")

    def _read(self):
        for raw in self.proc.stdout:
            try:
                self.answers.put(json.loads(raw))
            except json.JSONDecodeError:
                self.answers.put({"ok": False, "error": f"not JSON: {raw!r}"})
        self.answers.put(None)

    def _answer(self, timeout):
        try:
            answer = self.answers.get(timeout=timeout)
        except queue.Empty:
            raise StepFailed(f"the platform double did not answer within {timeout} s")
        if answer is None:
            with open(os.path.join(self.logs, "platform.log"), encoding="utf-8", errors="replace") as f:
                last = f.read().strip().splitlines()[-1:]
            raise StepFailed(f"the platform double ended{': ' + last[0] if last else ''}")
        return answer

    def __call__(self, *words, timeout=UI_TIMEOUT_S):
        with self.lock:
            self.proc.stdin.write((" ".join(str(w) for w in words) + "\n").encode())
            self.proc.stdin.flush()
            answer = self._answer(timeout + 10)
        if not answer.get("ok"):
            raise StepFailed(f"platform double: {' '.join(map(str, words))}: {answer.get('error')}")
        return answer

    def stop(self):
        if self.proc is not None and self.proc.poll() is None:
            try:
                self.proc.stdin.write(b"quit\n")
                self.proc.stdin.close()
                self.proc.wait(timeout=10)
            except (OSError, subprocess.TimeoutExpired):
                pass
        stop_group(self.proc)


# ---- a small WebDriver client ----------------------------------------------------------------------

class WebDriverError(Exception):
    def __init__(self, status, error, message):
        super().__init__(f"{status} {error}: {message}")
        self.error = error


class Driver:
    """WebKitWebDriver and one session on the program's window."""

    def __init__(self, env, logs):
        self.port = free_port()
        self.base = f"http://127.0.0.1:{self.port}"
        self.out = open(os.path.join(logs, "webdriver-and-program.log"), "a")
        self.proc = subprocess.Popen(["WebKitWebDriver", f"--port={self.port}", "--host=local"],
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env,
                                     start_new_session=True)
        self.reader = LineReader(self.proc.stdout, "driver+program", self.out)
        self.session = None
        wait_until("WebKitWebDriver listening", self._status, START_TIMEOUT_S)

    def _status(self):
        try:
            self._request("GET", "/status", None, timeout=5)
            return True
        except (urllib.error.URLError, ConnectionError, OSError):
            if self.proc.poll() is not None:
                raise StepFailed(f"WebKitWebDriver ended with code {self.proc.returncode}")
            return False

    def _request(self, method, path, body, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json; charset=utf-8"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as resp:
                return json.loads(resp.read() or b"{}").get("value")
        except urllib.error.HTTPError as err:
            try:
                value = json.loads(err.read()).get("value", {})
            except (json.JSONDecodeError, AttributeError):
                value = {}
            raise WebDriverError(err.code, value.get("error", "?"), value.get("message", "")) from None

    def call(self, method, path, body=None, timeout=60):
        return self._request(method, f"/session/{self.session}{path}", body, timeout)

    def start_program(self, binary):
        caps = {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": binary, "args": []},
            "pageLoadStrategy": "none",
        }}}
        value = self._request("POST", "/session", caps, timeout=START_TIMEOUT_S + 30)
        self.session = value["sessionId"]

    def end_session(self):
        if self.session is None:
            return
        try:
            self._request("DELETE", f"/session/{self.session}", None, timeout=60)
        except (WebDriverError, urllib.error.URLError, OSError):
            pass
        self.session = None

    def stop(self):
        self.end_session()
        stop_group(self.proc)
        self.out.close()

    def program_pids(self, binary):
        """The running processes of `binary` that this driver started."""
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                if int(fields[1]) != self.proc.pid or fields[0] == "Z":
                    continue
                if os.path.realpath(f"/proc/{entry}/exe") == os.path.realpath(binary):
                    found.append(int(entry))
            except (OSError, IndexError, ValueError):
                continue
        return found

    # -- page access --

    def js(self, script, *args):
        return self.call("POST", "/execute/sync", {"script": script, "args": list(args)})

    def js_async(self, script, *args):
        """Runs a script that ends by calling its last argument with the result."""
        return self.call("POST", "/execute/async", {"script": script, "args": list(args)})

    def find(self, css):
        """The element id of the first match, or None."""
        try:
            value = self.call("POST", "/element", {"using": "css selector", "value": css})
        except WebDriverError as err:
            if err.error == "no such element":
                return None
            raise
        return value[ELEMENT_KEY]

    def find_all(self, css):
        return [e[ELEMENT_KEY] for e in self.call("POST", "/elements", {"using": "css selector", "value": css})]

    def click(self, css, index=0):
        """Clicks the index-th match once it is there, enabled and takes clicks, as a person would: a
        person clicks what they see under the pointer, so nothing (a layer on its way out) may stand
        in its place at its centre."""
        def nth():
            found = self.find_all(css)
            return found[index] if len(found) > index else None

        def clicked():
            element = nth()
            if element is None or self.call("GET", f"/element/{element}/enabled") is not True:
                return False
            if not self.js(TAKES_CLICKS, {ELEMENT_KEY: element}):
                return False
            try:
                self.call("POST", f"/element/{element}/click", {})
            except WebDriverError as err:
                # Refused clicks did nothing; what stood in the way may be gone at the next look.
                if err.error in ("element not interactable", "element click intercepted", "stale element reference"):
                    return False
                raise
            return True

        wait_until(f"{css} to take a click", clicked,
                   detail=lambda: f"at its centre: {safe(lambda: self.js(AT_CENTRE, css, index))}")

    def type(self, css, text):
        """Replaces the field's text with `text` and waits until the field holds exactly that: a
        render of the page between the clear and the keys may put the old text back, and a person
        would see it and type again."""
        def typed():
            element = self.find(css)
            if element is None:
                return False
            self.call("POST", f"/element/{element}/clear", {})
            self.call("POST", f"/element/{element}/value", {"text": text})
            return self.call("GET", f"/element/{element}/property/value") == text
        wait_until(f"{css} to hold {text!r}", typed,
                   detail=lambda: f"it holds {safe(lambda: self.js(FIELD_VALUE, css))!r}")

    def set_window_size(self, width, height):
        self.call("POST", "/window/rect", {"width": width, "height": height})

    def choose_file(self, css, path):
        """Chooses a file in a file input (hidden or not) as a person picking it would."""
        element = wait_until(f"{css} to be there", lambda: self.find(css))
        self.call("POST", f"/element/{element}/value", {"text": str(path)})

    def screenshot(self, path):
        data = self.call("GET", "/screenshot", timeout=60)
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))


# Page-side look-ups, each one script run in the page.
TEXT_OF = """const e = document.querySelector(arguments[0]); return e ? e.textContent.trim() : null;"""
TEXTS_OF = """return Array.from(document.querySelectorAll(arguments[0]), (e) => e.textContent.trim());"""
ATTR_OF = """const e = document.querySelector(arguments[0]); return e ? e.getAttribute(arguments[1]) : null;"""
PRESENT = """return document.querySelector(arguments[0]) !== null;"""
# What the page shows, for a failed step's report.
PAGE_SUMMARY = """
const ids = [...new Set(Array.from(document.querySelectorAll('[data-testid]'), (e) => e.dataset.testid))];
return {url: location.href, testIds: ids.slice(0, 60), text: (document.body ? document.body.innerText : '').slice(0, 400)};
"""


def tid(name, extra=""):
    return f'[data-testid="{name}"]{extra}'


def money(amount):
    """Whole so'm as the interface writes them: "1 234 567 so'm"."""
    return f"{'-' if amount < 0 else ''}{abs(amount):,} so'm".replace(",", " ")


def rate(bps):
    """Basis points as the interface writes a rate: 1250 → "12,5 %", 1200 → "12 %"."""
    if bps % 100 == 0:
        return f"{bps // 100} %"
    return f"{bps / 100:.2f}".rstrip("0").replace(".", ",") + " %"


def report_day(day):
    """"2024-05-01" as "01.05.2024"."""
    year, month, date = day.split("-")
    return f"{date}.{month}.{year}"


def sha256_of(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


# ---- the walk ------------------------------------------------------------------------------------

class Suite:
    def __init__(self, args):
        self.args = args
        self.out = args.out
        self.logs = os.path.join(self.out, "logs")
        self.step_no = 0
        self.passed = []
        self.desktop = None
        self.platform = None
        self.driver = None
        self.orders = {}
        self.log_mark = 0

    # -- helpers --

    def text(self, css):
        return self.driver.js(TEXT_OF, css)

    def texts(self, css):
        return self.driver.js(TEXTS_OF, css)

    def attr(self, css, name):
        return self.driver.js(ATTR_OF, css, name)

    def present(self, css):
        return self.driver.js(PRESENT, css)

    def wait_present(self, css, what=None, timeout=UI_TIMEOUT_S):
        wait_until(what or f"{css} shown", lambda: self.present(css), timeout)

    def wait_absent(self, css, what=None, timeout=UI_TIMEOUT_S):
        wait_until(what or f"{css} gone", lambda: not self.present(css), timeout)

    def wait_text(self, css, expected, timeout=UI_TIMEOUT_S, what=None):
        wait_until(what or f"{css} reads {expected!r}", lambda: self.text(css) == expected, timeout,
                   detail=lambda: f"it reads {self.safe(lambda: self.text(css))!r}")

    @staticmethod
    def safe(fn):
        try:
            return fn()
        except Exception as err:  # only for failure messages
            return f"<{err}>"

    def program_output(self):
        """The program's output (its log records) as the driver passed it on, from the first start."""
        with self.driver.reader.cond:
            return list(self.driver.reader.lines)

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

    def stored_session(self):
        """The session the program keeps in the keyring, or None."""
        return self.desktop.secret(*SECRET_ATTRIBUTES)

    def mark_log(self):
        self.log_mark = len(self.program_output())

    def check(self, what, ok, detail=""):
        if not ok:
            raise StepFailed(f"{what}{': ' + detail if detail else ''}")

    def shot(self, name):
        path = os.path.join(self.out, f"{self.step_no:02d}-{name}.png")
        try:
            self.driver.screenshot(path)
        except Exception as err:
            # The window may be gone (quit); the whole screen then stands in for it.
            try:
                self.desktop.screenshot(path)
            except Exception as err2:
                log(f"  (no screenshot: {err}; {err2})")
                return None
        return path

    def step(self, name, fn):
        self.step_no += 1
        started = time.monotonic()
        log(f"step {self.step_no:02d} {name} ...")
        try:
            fn()
        except Exception as err:
            shot = self.shot(f"{name}-FAILED")
            log(f"step {self.step_no:02d} {name} FAILED after {time.monotonic() - started:.1f} s: {err}")
            log(f"  the page: {self.safe(lambda: json.dumps(self.driver.js(PAGE_SUMMARY), ensure_ascii=False))}")
            if not isinstance(err, (StepFailed, WebDriverError)):
                traceback.print_exc()
            if shot:
                log(f"  screenshot: {shot}")
            raise
        shot = self.shot(name)
        self.passed.append(name)
        log(f"step {self.step_no:02d} {name} passed ({time.monotonic() - started:.1f} s)"
            + (f" -> {os.path.basename(shot)}" if shot else ""))

    def start_program(self):
        self.driver.start_program(self.args.program)
        wait_until("the page to load", lambda: self.attr("html", "data-app-info") in ("ready", "failed"),
                   START_TIMEOUT_S)
        self.check("app_info answered", self.attr("html", "data-app-info") == "ready",
                   "the page's app_info call failed")

    def sign_in(self, login, password):
        self.wait_present(tid("login-submit"))
        self.driver.type("#login", login)
        self.driver.type("#password", password)
        self.driver.click(tid("login-submit"))

    def wait_signed_in(self):
        self.wait_present(tid("sidebar"), "the signed-in shell")
        self.wait_absent(tid("login-screen"), "the login screen to go")

    def wait_live(self):
        """The stream is open and the status bar says so."""
        self.wait_text(tid("sse-status"), TEXT_CONNECTED, LIVE_TIMEOUT_S, "the status bar to show the live stream")
        answer = self.platform("wait-streams", 1, LIVE_TIMEOUT_S, timeout=LIVE_TIMEOUT_S)
        self.check("a live-events stream is open at the platform", answer["reached"], f"open: {answer['open']}")

    def popup_order(self):
        return self.attr(tid("incoming-popup"), "data-order-id")

    def print_jobs_done(self):
        """How many jobs the kitchen queue of the print server has finished."""
        out = subprocess.run(["lpstat", "-W", "completed", "-o", PRINTER], capture_output=True, text=True, timeout=30)
        return len([line for line in out.stdout.splitlines() if line.strip()])

    def wait_ticket(self, jobs):
        """Waits for the kitchen queue's `jobs`-th finished job; answers the text of what it wrote."""
        path = os.path.join(CUPS_OUT, f"{PRINTER}.pdf")
        wait_until(f"the print server to finish job {jobs} of {PRINTER}",
                   lambda: self.print_jobs_done() >= jobs and os.path.exists(path), LIVE_TIMEOUT_S,
                   detail=lambda: f"{self.safe(self.print_jobs_done)} job(s) finished")
        self.check("exactly one ticket more", self.print_jobs_done() == jobs, f"{self.print_jobs_done()} jobs")
        text = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True, timeout=30).stdout
        return " ".join(text.split())

    def picture_ticket(self, name):
        """The printed ticket as a picture beside the screenshots."""
        stem = os.path.join(self.out, f"{self.step_no:02d}-{name}")
        subprocess.run(["pdftoppm", "-png", "-r", "200", "-singlefile", os.path.join(CUPS_OUT, f"{PRINTER}.pdf"), stem],
                       check=True, capture_output=True, timeout=60)
        log(f"  printed ticket: {os.path.basename(stem)}.png")

    @staticmethod
    def order_label(order):
        number = order.get("orderNumber") or ""
        if number.startswith("TV-") and number[3:].isdigit() and len(number) >= 9:
            return number
        return f"#{number}" if number else f"#{order['id']}"

    def order_status(self, order_id):
        order = self.platform("get-order", order_id)["order"]
        return order and order.get("status")

    def shots_at_sizes(self, name):
        """Screenshots of the window at each size it is made for, back at the first size after."""
        for width, height in WINDOW_SIZES:
            self.driver.set_window_size(width, height)
            wait_until(f"the page to be {width} wide", lambda: self.driver.js("return window.innerWidth;") <= width)
            time.sleep(0.4)  # the layout and the photos settle
            self.shot(f"{name}-{width}x{height}")
        self.driver.set_window_size(*WINDOW_SIZES[0])

    def menu_food(self, food_id):
        return self.platform("menu-food", food_id)["food"]

    def menu_card(self, food_id, extra=""):
        return tid("food-card", f'[data-food-id="{food_id}"]') + extra

    def choose(self, select_testid, value):
        self.driver.click(tid(select_testid, f' option[value="{value}"]'))
        wait_until(f"{select_testid} to hold {value}",
                   lambda: self.driver.js("return document.querySelector(arguments[0]).value;", tid(select_testid)) == value)

    # -- the steps --

    def first_start(self):
        self.check("no stored session before the first start", self.stored_session() is None)
        self.start_program()
        self.wait_present(tid("login-screen"), "the login screen")
        self.wait_present(tid("login-submit"), "the login form")
        self.check("no shell before signing in", not self.present(tid("sidebar")))

    def wrong_password(self):
        self.sign_in(MANAGER[0], "not-the-password")
        self.wait_text(tid("login-server-error"), WRONG_PASSWORD_TEXT)
        self.check("still on the login screen", self.present(tid("login-screen")))

    def manager_signs_in(self):
        self.sign_in(*MANAGER)
        self.wait_signed_in()
        self.wait_text(tid("role-label"), ROLE_MANAGER_TEXT, what="the role in the top bar")
        topbar = self.text(tid("topbar")) or ""
        self.check("the top bar names the manager", MANAGER_NAME in topbar, f"it reads {topbar!r}")
        self.check("the stored session is in the keyring", self.stored_session() is not None)
        self.wait_live()
        self.check("no order waits at start", not self.present(tid("nav-orders-badge")),
                   f"badge {self.safe(lambda: self.text(tid('nav-orders-badge')))!r}")
        self.check("no popup at start", not self.present(tid("incoming-popup")))

    def menu_opens(self):
        self.driver.click(tid("nav-menu"))
        self.wait_present(tid("menu-grid"), "the menu's dish cards")
        # The grid draws the cards near the view only; the counter counts every dish.
        cards = len(self.texts(tid("food-card")))
        total = int("".join(ch for ch in self.text(tid("count-total")) or "" if ch.isdigit()) or 0)
        self.check("the counter counts every dish of the platform's menu", total >= 20, f"{total} dish(es)")
        self.check("the first screen of cards is drawn", 0 < cards <= total, f"{cards} card(s) of {total}")
        # The photos load as their cards come near the view: those of the cards in view, at least a row.
        wait_until("the photos of the cards in view to load",
                   lambda: self.driver.js(
                       "const shown = Array.from(document.querySelectorAll(arguments[0])).filter((i) => {"
                       " const r = i.getBoundingClientRect(); return r.bottom > 0 && r.top < window.innerHeight; });"
                       "return shown.length >= 3 && shown.every((i) => i.complete && i.naturalWidth > 0);",
                       tid("food-image")))
        self.check("the photos came through the native side",
                   self.platform("count", "GET", "/api/media/med_osh")["count"] == 1)
        pending = self.menu_card("dsh_chuchvara", " " + tid("moderation-badge"))
        self.check("a dish waiting for review says so", self.text(pending) == "Moderatsiyada", str(self.text(pending)))
        self.wait_text(self.menu_card("dsh_norin", " " + tid("rejection-reason")),
                       "Sabab: Tavsifda taomning tarkibi ko'rsatilmagan.", what="a rejected dish's reason")
        self.shots_at_sizes("menu")

    def dish_switched_off_and_on(self):
        card = self.menu_card("dsh_osh")
        before = self.platform("count", "PATCH", "/api/restaurant/menu")["count"]
        self.driver.click(card + " " + tid("availability-toggle"))
        wait_until("the card to show the dish sold out", lambda: self.attr(card, "data-available") == "false")
        self.check("the platform has it sold out", self.menu_food("dsh_osh")["isAvailable"] is False)
        self.wait_text(tid("module-toast"), "«To'y oshi»: Tugagan", what="the switch's notice")
        self.driver.click(card + " " + tid("availability-toggle"))
        wait_until("the card to show the dish on sale", lambda: self.attr(card, "data-available") == "true")
        self.check("the platform has it on sale again", self.menu_food("dsh_osh")["isAvailable"] is True)
        sent = self.platform("count", "PATCH", "/api/restaurant/menu")["count"] - before
        self.check("one request for each switch", sent == 2, f"{sent} request(s)")

    def dish_created_with_photo(self):
        self.driver.click(tid("menu-add"))
        self.wait_present(tid("food-editor"), "the dish editor")
        self.driver.type(tid("food-name"), NEW_DISH)
        self.driver.type(tid("food-description"), "Qovurilgan xamir, mol go'shti va sabzavotlar.")
        self.driver.type(tid("food-price"), "38 000")
        self.choose("food-category", "gc_milliy")
        self.choose("food-section", "sec_milliy")
        uploads = self.platform("count", "POST", "/api/admin/restaurants/rst_lavash_chilonzor/media")["count"]
        self.driver.choose_file(tid("food-image-input"), NEW_DISH_PHOTO)
        self.wait_text(tid("food-image-state"), "Rasm yuklandi.", what="the photo to be prepared and uploaded")
        self.check("one upload", self.platform("count", "POST", "/api/admin/restaurants/rst_lavash_chilonzor/media")["count"]
                   == uploads + 1)
        wait_until("the editor to show the prepared photo",
                   lambda: (self.attr(tid("food-editor") + " " + tid("food-image"), "src") or "").startswith("data:image/"))
        self.shots_at_sizes("editor-new-dish")
        self.driver.click(tid("food-save"))
        self.wait_absent(tid("food-editor"), "the editor to close")
        self.wait_text(tid("module-toast"), f"«{NEW_DISH}» moderatsiyaga yuborildi.", what="the created dish's notice")
        food = self.platform("menu-food-named", *NEW_DISH.split(" "))["food"]
        self.check("the platform has the new dish", food is not None)
        self.orders["dish"] = food["id"]
        self.check("it waits for review", food["approvalStatus"] == "PENDING", food["approvalStatus"])
        self.check("its price and section", food["price"] == 38000 and food["categoryId"] == "sec_milliy", str(food))
        media_id = (food.get("image") or "").removeprefix("/api/media/")
        media = self.platform("menu-media", media_id)
        self.check("its photo is stored, re-encoded within the budgets",
                   media.get("bytes", 0) > 1000 and media["bytes"] <= 614400 and 0 < media["thumbBytes"] <= 153600,
                   str(media))
        first = self.attr(tid("food-card"), "data-food-id")
        self.check("the new dish is the first card", first == food["id"], f"the first is {first!r}")
        wait_until("the new dish's photo to show on its card",
                   lambda: self.driver.js(
                       "const i = document.querySelector(arguments[0]); return !!i && i.complete && i.naturalWidth > 0;",
                       self.menu_card(food["id"], " " + tid("food-image"))))

    def price_edited(self):
        food_id = self.orders["dish"]
        self.driver.click(self.menu_card(food_id, " " + tid("food-edit")))
        self.wait_present(tid("food-editor"), "the dish editor")
        self.wait_text(tid("food-editor") + " .font-display", "Taomni tahrirlash", what="the editor's title")
        self.driver.type(tid("food-price"), "39 500")
        self.driver.click(tid("food-save"))
        self.wait_absent(tid("food-editor"), "the editor to close")
        self.wait_text(tid("module-toast"), "Saqlandi.", what="the saved notice")
        self.check("the platform has the new price", self.menu_food(food_id)["price"] == 39500)
        self.wait_text(self.menu_card(food_id, " " + tid("food-card-price")), "39 500 so'm", what="the card's price")

    def addons_saved_for_review(self):
        food_id = self.orders["dish"]
        self.driver.click(self.menu_card(food_id, " " + tid("food-addons")))
        self.wait_present(tid("addons-dialog"), "the add-ons dialog")
        self.wait_text(tid("addons-edit"), "Qo'shimchalarni o'zgartirish", what="the edit button of a dish without add-ons")
        self.driver.click(tid("addons-edit"))
        self.driver.click(tid("addons-add-group"))
        self.driver.type(tid("addons-group-title"), "Sous")
        self.driver.click(tid("addons-group-required"))
        self.driver.type(tid("addons-option-title"), "Achchiq sous")
        self.driver.click(tid("addons-add-option"))
        titles = self.driver.find_all(tid("addons-option-title"))
        self.check("two options to fill", len(titles) == 2, f"{len(titles)}")
        self.driver.call("POST", f"/element/{titles[1]}/value", {"text": "Sarimsoqli sous"})
        prices = self.driver.find_all(tid("addons-option-price"))
        self.driver.call("POST", f"/element/{prices[1]}/clear", {})
        self.driver.call("POST", f"/element/{prices[1]}/value", {"text": "2 000"})
        self.shots_at_sizes("addons-draft")
        self.driver.click(tid("addons-submit"))
        self.wait_text(tid("addons-notice"),
                       "Taklif Markaziy adminga yuborildi. Tasdiqlanguncha mijozlar avvalgisini ko'radi.",
                       what="the sent notice")
        editor = self.platform("addons", food_id)["editor"]
        proposal = editor.get("proposal") or {}
        self.check("the proposal waits for review", proposal.get("status") == "PENDING_REVIEW", str(proposal))
        group = proposal["config"]["groups"][0]
        self.check("one required group with two options",
                   group["title"] == "Sous" and group["isRequired"] and group["minSelections"] == 1
                   and [o["title"] for o in group["options"]] == ["Achchiq sous", "Sarimsoqli sous"]
                   and [o["priceDelta"] for o in group["options"]] == [0, 2000], json.dumps(group, ensure_ascii=False))
        self.wait_text(tid("addons-proposal") + " p", "Markaziy admin tekshiruvida", what="the proposal's state")
        self.shots_at_sizes("addons-sent")
        self.driver.click(tid("addons-dialog") + ' button[aria-label="Yopish"]')
        self.wait_absent(tid("addons-dialog"), "the add-ons dialog to close")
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

    def session_expires(self):
        self.platform("revoke-sessions")
        self.platform("frame", "order")
        self.wait_present(tid("login-screen"), "the login screen after the platform's 401", LIVE_TIMEOUT_S)
        self.wait_present(tid("login-expired"), "the session-expired notice")
        title = self.text(tid("login-expired")) or ""
        self.check("the notice says the session ended", TEXT_EXPIRED_TITLE in title, f"it reads {title!r}")
        wait_until("the stored session to be dropped from the keyring", lambda: self.stored_session() is None)

    def sign_in_again(self):
        self.sign_in(*MANAGER)
        self.wait_signed_in()
        self.wait_live()
        self.check("the stored session is in the keyring again", self.stored_session() is not None)

    def quit_program(self):
        self.logins_before_restart = self.platform("count", "POST", "/api/auth/login")["count"]
        self.shot("before-quit")
        pids = self.driver.program_pids(self.args.program)
        self.check("the program runs", len(pids) == 1, f"processes: {pids}")
        close_x11_window(self.desktop.display, "Tavrena Restaurant")
        wait_until("the program to end after its window closed",
                   lambda: not self.driver.program_pids(self.args.program), START_TIMEOUT_S)
        self.driver.end_session()
        self.check("the stored session survives quitting", self.stored_session() is not None)

    def restart_restores(self):
        self.start_program()
        self.wait_signed_in()
        self.wait_text(tid("role-label"), ROLE_MANAGER_TEXT, what="the restored user's role")
        logins = self.platform("count", "POST", "/api/auth/login")["count"]
        self.check("no sign-in was needed", logins == self.logins_before_restart,
                   f"{logins - self.logins_before_restart} login request(s) after the restart")
        self.wait_live()

    def no_second_automatic_print(self):
        jobs = self.print_jobs_done()
        answer = self.driver.js_async(
            "const done = arguments[arguments.length - 1];"
            "window.__TAVRENA_INTERNALS__.invoke('print_begin', {orderId: arguments[0], kind: 'kitchen', automatic: true})"
            ".then(done, (e) => done({error: e}));", self.orders["first"])
        self.check("an automatic print of the printed ticket is skipped after the restart",
                   answer == {"outcome": "skipped", "reason": "alreadyPrinted"}, json.dumps(answer))
        time.sleep(2)
        self.check("no ticket was printed since the restart", self.print_jobs_done() == jobs,
                   f"{self.print_jobs_done() - jobs} more job(s)")

    def sign_out(self):
        self.driver.click(tid("logout"))
        self.driver.click(tid("logout-confirm"))
        self.wait_present(tid("login-screen"), "the login screen after signing out")
        self.check("no expired notice after signing out", not self.present(tid("login-expired")))
        wait_until("the stored session to be gone from the keyring", lambda: self.stored_session() is None)
        self.check("the platform session was ended", self.platform("sessions")["valid"] == 0)

    # -- restaurant administration --

    def admin_signs_in(self):
        self.sign_in(*MANAGER)
        self.wait_signed_in()
        self.wait_text(tid("open-state"), "Ishlayapti", what="the top bar to show the restaurant open")

    def restaurant_tab(self):
        self.driver.click(tid("nav-settings"))
        self.wait_present(tid("settings-restaurant"), "the restaurant tab")
        self.wait_present(tid("settings-phone-edit"), "the facts with the manager's phone edit")
        self.wait_present(tid("settings-proposals"), "the tariff with its proposals")
        self.check("the Telegram chat shows as linked", "Ulangan" in (self.text(tid("settings-info")) or ""))
        self.shot("settings-restaurant-tab-loaded")

    def close_and_reopen(self):
        self.driver.click(tid("settings-open-state-CLOSED"))
        self.wait_present(tid("settings-close-confirm"), "the question before closing")
        self.check("nothing changed before the answer", self.text(tid("open-state")) == "Ishlayapti")
        self.driver.click(tid("settings-close-confirm-confirm"))
        self.wait_absent(tid("settings-close-confirm"), "the question to close")
        self.wait_text(tid("open-state"), "Offline", what="the board's open state to follow")
        self.wait_text(tid("accepting"), "Buyurtmalar qabul qilinmayapti")
        self.check("the switch shows the closed state",
                   self.attr(tid("settings-open-state-CLOSED"), "aria-checked") == "true")
        self.driver.click(tid("settings-open-state-OPEN"))
        self.wait_text(tid("open-state"), "Ishlayapti", what="the board's open state to follow back")
        self.wait_text(tid("module-toast"), "Holat o'zgardi: Ishlayapti")

    def change_phone(self):
        self.driver.click(tid("settings-phone-edit"))
        self.driver.type(tid("settings-phone-input"), NEW_PHONE)
        self.driver.click(tid("settings-phone-save"))
        self.wait_absent(tid("settings-phone-input"), "the phone edit to close")
        wait_until("the new phone shown", lambda: NEW_PHONE in (self.text(tid("settings-phone")) or ""))

    def journal_lists_changes(self):
        self.driver.click(tid("settings-tabs-journal"))
        self.wait_present(tid("settings-journal-entry"), "the journal's first page")
        rows = self.texts(tid("settings-journal-entry"))
        self.check("30 rows on the first page", len(rows) == 30, f"{len(rows)} rows")
        for expected in (f"Restoran telefoni o'zgartirildi: {NEW_PHONE.strip()}", "Restoran holati: Ishlayapti",
                         "Restoran holati: Offline"):
            self.check(f"the journal lists {expected!r}", any(expected in r for r in rows[:3]), repr(rows[:3]))
        self.shot("settings-journal-first-page")
        self.driver.click(tid("settings-journal-more"))
        wait_until("the second page appended", lambda: len(self.texts(tid("settings-journal-entry"))) > 30)
        self.check("the last page hides the button", not self.present(tid("settings-journal-more")))

    def staff_screen(self):
        self.driver.click(tid("nav-employees"))
        self.wait_present(tid("staff-table"), "the staff table")
        rows = self.texts(tid("staff-row"))
        self.check("the manager's own row is marked", any(MANAGER_NAME in r and "Siz" in r for r in rows), repr(rows))

    def staff_form(self):
        self.driver.click(tid("staff-add"))
        self.wait_present(tid("staff-form"), "the new-account form")
        self.driver.type(tid("staff-form-name"), NEW_STAFF["name"])
        self.driver.type(tid("staff-form-login"), NEW_STAFF["login"])
        self.driver.type(tid("staff-form-password"), NEW_STAFF["login"] + "12")
        self.wait_present(tid("staff-form", " [aria-invalid=\"true\"]"), "the password rule to show")
        self.driver.type(tid("staff-form-password"), NEW_STAFF["password"])
        self.driver.type(tid("staff-form-repeat"), NEW_STAFF["password"])
        self.driver.type(tid("staff-form-phone"), "+998 93 111 22 33")
        wait_until("the form to be ready to submit", lambda: self.attr(tid("staff-form-submit"), "disabled") is None)

    def create_staff(self):
        self.driver.click(tid("staff-form-submit"))
        self.wait_absent(tid("staff-form"), "the form to close")
        wait_until("the new account appended",
                   lambda: NEW_STAFF["name"] in (self.texts(tid("staff-row")) or [""])[-1])
        self.wait_text(tid("module-toast"), f"Xodim qo'shildi: {NEW_STAFF['name']}")

    def new_staff_signs_in(self):
        self.driver.click(tid("logout"))
        self.driver.click(tid("logout-confirm"))
        self.sign_in(NEW_STAFF["login"], NEW_STAFF["password"])
        self.wait_signed_in()
        self.wait_text(tid("role-label"), "Kassir / xodim")
        for section in ("employees", "reports"):
            self.check(f"no {section} section for staff", not self.present(tid(f"nav-{section}")))
        self.driver.click(tid("nav-settings"))
        self.wait_present(tid("settings-info"), "the facts card")
        wait_until("the facts loaded", lambda: NEW_PHONE in (self.text(tid("settings-phone")) or ""))
        self.check("no phone edit for staff", not self.present(tid("settings-phone-edit")))
        output = "\n".join(self.program_output())
        self.check("the new password is nowhere in the program's log", NEW_STAFF["password"] not in output)

    # -- finance and reports --

    def downloads(self):
        return Path(self.desktop.dirs["home"]) / DOWNLOADS_NAME

    def settle(self):
        """Waits a moment for the page's transitions (a tab's colour) to end; never fails."""
        try:
            wait_until("the transitions to end", lambda: self.driver.js(
                "return document.getAnimations().every((a) => a.playState !== 'running'"
                " || !(typeof CSSTransition === 'function' && a instanceof CSSTransition));"), 3)
        except StepFailed:
            pass
        time.sleep(0.3)

    def shot_at(self, name, size=REPORT_SIZE):
        """A screenshot of the window at `size`; with `end`, also one scrolled to the end of the main area."""
        width, height = size
        self.driver.set_window_size(width, height)
        wait_until(f"the page to be {width} wide", lambda: self.driver.js("return window.innerWidth;") <= width)
        self.settle()
        return self.shot(f"{name}-{width}x{height}")

    def shot_end(self, name, size=REPORT_SIZE):
        """A screenshot with the main area scrolled to its end, when it is longer than the window."""
        longer = self.driver.js("const m = document.getElementById('main');"
                                "if (m.scrollHeight <= m.clientHeight) return false;"
                                "m.scrollTop = m.scrollHeight; return true;")
        if not longer:
            return
        self.settle()
        self.shot(f"{name}-{size[0]}x{size[1]}-end")
        self.driver.js("document.getElementById('main').scrollTop = 0;")

    def shot_of(self, css, name):
        """A screenshot of one element in view, cut from the window's."""
        path = os.path.join(self.out, f"{self.step_no:02d}-{name}.png")
        self.driver.screenshot(path)
        rect = self.driver.js("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                              "const k = window.devicePixelRatio || 1;"
                              "return [r.width * k, r.height * k, r.left * k, r.top * k].map(Math.round);", css)
        width, height, left, top = rect
        subprocess.run(["convert", path, "-crop", f"{width}x{height}+{left}+{top}", "+repage", path],
                       check=True, capture_output=True, timeout=60)

    def figures(self, *period):
        """The double's report and finance page of a period ("preset=today", "from=…")."""
        return self.platform("finance", *period)

    def table_rows(self, table):
        return self.texts(tid(table, " tbody tr"))

    def report_tab_faults(self, tab, figures):
        """What the shown tab gets wrong against the double's figures (empty: nothing)."""
        report, restaurant = figures["report"], figures["finance"]["restaurant"]
        faults = []

        def expect(what, shown, wanted):
            if shown != wanted:
                faults.append(f"{what} reads {shown!r}, not {wanted!r}")

        period = report["period"]
        line = self.text(tid("reports-period-line")) or ""
        wanted_line = f"{report_day(period['from'])} — {report_day(period['to'])} · {period['days']} kun"
        if not line.startswith(wanted_line):
            faults.append(f"the period line reads {line!r}, not {wanted_line!r}…")
        if tab == "overview":
            expect("orders", self.text(tid("reports-card-orders-value")), str(report["totals"]["orders"]))
            expect("delivered", self.text(tid("reports-card-delivered-value")), str(report["totals"]["delivered"]))
            expect("takings", self.text(tid("reports-card-takings-value")), money(report["money"]["deliveredTotal"]))
            expect("average check", self.text(tid("reports-card-average-value")), money(report["money"]["averageCheck"]))
            days = self.texts(tid("reports-days", " tbody tr"))
            expect("day rows", len(days), len(report["days"]) if len(report["days"]) > 1 else 0)
            if days:
                first = report["days"][0]
                if not (days[0].startswith(report_day(first["day"])) and money(first["deliveredTotal"]) in days[0]):
                    faults.append(f"the first day row reads {days[0]!r}")
        elif tab == "methods":
            rows = self.table_rows("reports-methods-table")
            expect("method rows", len(rows), len(restaurant["methods"]))
            for row, method in zip(rows, restaurant["methods"]):
                if not (row.startswith(method["label"]) and money(method["takings"]) in row and row.endswith(money(method["net"]))):
                    faults.append(f"the {method['key']} row reads {row!r}")
        elif tab == "balance":
            expect("balance", self.text(tid("reports-balance-value")), money(restaurant["balance"]))
            shown = " ".join(self.table_rows("reports-balance-figures"))
            for wanted in (rate(restaurant["currentRateBps"]), money(restaurant["gross"]),
                           money(restaurant["commission"]), money(restaurant["restaurantShare"])):
                if wanted not in shown:
                    faults.append(f"the balance figures lack {wanted!r}: {shown!r}")
            ledger = figures["finance"]["ledger"]
            expect("ledger rows", len(self.table_rows("reports-ledger-table")), len(ledger))
        elif tab == "dishes":
            rows = self.table_rows("reports-dishes-table")
            expect("dish rows", len(rows), len(report["dishes"]))
            if rows:
                dish = report["dishes"][0]
                if not (rows[0].startswith(dish["name"]) and rows[0].endswith(money(dish["amount"]))):
                    faults.append(f"the first dish row reads {rows[0]!r}")
        return faults

    def wait_report_tab(self, tab, figures, what):
        self.wait_present(tid(f"reports-{tab}"), f"the {tab} tab")
        wait_until(what, lambda: not self.report_tab_faults(tab, figures),
                   detail=lambda: "; ".join(self.safe(lambda: self.report_tab_faults(tab, figures)) or []))

    def balance_card(self):
        figures = self.figures("preset=today")
        restaurant = figures["finance"]["restaurant"]
        self.check("the finance page tells the current balance", restaurant["balance"] == figures["balance"],
                   f"{restaurant['balance']} against {figures['balance']}")
        self.wait_present(tid("balance-card"), "the dashboard's balance card")
        self.wait_text(tid("balance-value"), money(restaurant["balance"]), what="the card's balance")
        self.wait_text(tid("balance-share"), money(restaurant["restaurantShare"]), what="today's share")
        self.wait_text(tid("balance-commission"), money(restaurant["commission"]), what="today's commission")
        self.wait_text(tid("balance-rate"), rate(restaurant["currentRateBps"]), what="the commission rate")
        self.check("the negative-balance warning as the balance says",
                   self.present(tid("balance-negative")) == (restaurant["balance"] < 0))
        updated = self.text(tid("balance-updated")) or ""
        self.check("the card tells when it was loaded", updated.startswith("Yangilandi: "), repr(updated))
        self.shot_at("dashboard-balance-card")
        self.shot_of(tid("balance-card"), "balance-card")

    def reports_from_balance_card(self):
        self.driver.click(tid("balance-details"))
        self.wait_present(tid("reports-screen"), "the reports screen")
        self.wait_report_tab("balance", self.figures("preset=today"), "the balance tab to show the double's figures")
        self.check("the tab control shows the balance tab",
                   self.attr(tid("reports-tabs-balance"), "aria-checked") == "true")
        self.check("on the period of today", self.attr(tid("reports-period-today"), "aria-checked") == "true")

    def reports_tabs(self):
        today = self.figures("preset=today")
        for tab in REPORT_TABS:
            self.driver.click(tid(f"reports-tabs-{tab}"))
            self.wait_report_tab(tab, today, f"the {tab} tab to show today's figures")
            self.shot_at(f"reports-{tab}")
            self.shot_end(f"reports-{tab}")

    def reports_period(self):
        last7 = self.figures("preset=last7")
        self.driver.click(tid("reports-period-last7"))
        self.wait_report_tab("dishes", last7, "the dishes of the last 7 days")
        self.driver.click(tid("reports-tabs-overview"))
        self.wait_report_tab("overview", last7, "the overview of the last 7 days, with its days")
        self.check("a row a day", len(self.table_rows("reports-days")) == 7)
        self.shot_at("reports-overview-last7")
        self.shot_end("reports-overview-last7")
        self.driver.click(tid("reports-period-today"))
        self.wait_report_tab("overview", self.figures("preset=today"), "today's overview again")

    def export_without_downloads_folder(self):
        # The desktop made the folder; this step alone takes it away (it is still named).
        folder = self.downloads()
        self.check("the desktop names its Downloads folder", self.desktop.user_dir("DOWNLOAD") == str(folder),
                   self.desktop.user_dir("DOWNLOAD"))
        self.check("the Downloads folder is empty", folder.is_dir() and not os.listdir(folder))
        folder.rmdir()
        self.driver.click(tid("reports-export"))
        wait_until("the export's failure notice",
                   lambda: self.attr(tid("module-toast"), "data-tone") == "danger"
                   and self.text(tid("module-toast", " > span")) == TEXT_CANNOT_SAVE,
                   detail=lambda: repr(self.safe(lambda: self.text(tid("module-toast")))))
        self.check("the program made no Downloads folder", not folder.exists())
        self.check("no reveal button for a failure", not self.present(tid("reports-reveal")))

    def export_to_downloads(self):
        folder = self.downloads()
        folder.mkdir(mode=0o700)  # back as the desktop made it
        served = self.platform("report-workbook", "preset=today")
        stem = served["name"].removesuffix(".xlsx")
        for name in (served["name"], f"{stem} (2).xlsx"):
            self.driver.click(tid("reports-export"))
            wait_until(f"the notice of {name}",
                       lambda: self.attr(tid("module-toast"), "data-tone") == "success"
                       and self.text(tid("module-toast", " > span")) == f"Saqlandi: {name} — «Yuklab olinganlar» papkasida",
                       detail=lambda: repr(self.safe(lambda: self.text(tid("module-toast")))))
            self.wait_present(tid("reports-reveal"), "the reveal button")
            path = folder / name
            self.check(f"{name} is in the Downloads folder", path.is_file(), repr(sorted(os.listdir(folder))))
            size, digest = path.stat().st_size, sha256_of(path)
            self.check(f"{name} holds exactly the bytes the platform served",
                       size == served["bytes"] and digest == served["sha256"],
                       f"{size} bytes, sha256 {digest}; served {served['bytes']} bytes, sha256 {served['sha256']}")
        self.check("the first file was not written over", sha256_of(folder / served["name"]) == served["sha256"])
        self.check("nothing else in the folder", set(os.listdir(folder)) == {served["name"], f"{stem} (2).xlsx"},
                   repr(sorted(os.listdir(folder))))

    # -- the whole walk --

    def run(self):
        os.makedirs(self.out, exist_ok=True)
        for name in os.listdir(self.out):
            if name.endswith(".png"):
                os.remove(os.path.join(self.out, name))
        shutil.rmtree(self.logs, ignore_errors=True)
        os.makedirs(self.logs)
        port = urllib.parse.urlsplit(self.args.api_base_url).port
        if urllib.parse.urlsplit(self.args.api_base_url).hostname != "127.0.0.1" or not port:
            raise StepFailed(f"the automation build must talk to http://127.0.0.1:PORT, not {self.args.api_base_url}")
        if shutil.which("WebKitWebDriver") is None:
            raise StepFailed("WebKitWebDriver is not installed (run scripts/setup)")
        self.desktop = Desktop(keyring=True, notifications=True, logs=self.logs,
                               user_dirs={"DOWNLOAD": DOWNLOADS_NAME})
        try:
            try:
                self.desktop.start()
            except DesktopError as err:
                raise StepFailed(str(err)) from None
            log(f"desktop: {self.desktop.describe()}")
            self.platform = Platform(self.args.platform, port, self.logs)
            self.platform.start(self.desktop.env)
            self.driver = Driver(self.desktop.env, self.logs)
            steps = [
                ("first-start-login-screen", self.first_start),
                ("wrong-password", self.wrong_password),
                ("manager-signs-in", self.manager_signs_in),
                ("menu-with-photos", self.menu_opens),
                ("dish-switched-off-and-on", self.dish_switched_off_and_on),
                ("dish-created-with-photo", self.dish_created_with_photo),
                ("dish-price-edited", self.price_edited),
                ("addons-sent-for-review", self.addons_saved_for_review),
                ("print-settings-kitchen-printer", self.printing_settings),
                ("new-order-popup-ring-badge", self.new_order_arrives),
                ("accept-ring-stops-preparing", self.accept),
                ("kitchen-ticket-printed-by-itself", self.kitchen_ticket_printed),
                ("mark-ready", self.mark_ready),
                ("ticket-printed-again-by-hand", self.print_again_by_hand),
                ("second-order-rejected", self.reject_second),
                ("stream-drops-and-returns", self.stream_drops),
                ("waiting-order-behind-a-page", self.waiting_order_behind_a_page),
                ("platform-401-session-expired", self.session_expires),
                ("sign-in-again", self.sign_in_again),
                ("quit", self.quit_program),
                ("restart-session-restored", self.restart_restores),
                ("no-second-automatic-print", self.no_second_automatic_print),
                ("sign-out-keyring-cleared", self.sign_out),
                ("admin-manager-signs-in", self.admin_signs_in),
                ("dashboard-balance-card", self.balance_card),
                ("reports-open-on-balance-tab", self.reports_from_balance_card),
                ("reports-four-tabs", self.reports_tabs),
                ("reports-period-last7-and-back", self.reports_period),
                ("report-export-without-downloads-folder", self.export_without_downloads_folder),
                ("report-exported-to-downloads", self.export_to_downloads),
                ("settings-restaurant-tab", self.restaurant_tab),
                ("restaurant-closed-and-reopened", self.close_and_reopen),
                ("restaurant-phone-changed", self.change_phone),
                ("settings-journal-lists-changes", self.journal_lists_changes),
                ("staff-screen", self.staff_screen),
                ("staff-form-new-account", self.staff_form),
                ("staff-account-created", self.create_staff),
                ("new-staff-signs-in-without-manager-sections", self.new_staff_signs_in),
                ("staff-signs-out", self.sign_out),
            ]
            for name, fn in steps:
                self.step(name, fn)
            notes = self.desktop.notifications()
            log(f"notification server: {len(notes)} notification(s) received")
            for line in notes:
                log(f"  {line.strip()}")
        except Exception:
            self.dump_logs()
            raise
        finally:
            if self.driver is not None:
                self.driver.stop()
            if self.platform is not None:
                self.platform.stop()
            self.desktop.stop()

    def dump_logs(self):
        if self.driver is not None:
            log("WebKitWebDriver and program output (end):")
            log(self.driver.reader.tail(40))
        path = os.path.join(self.logs, "platform.log")
        if os.path.exists(path):
            with open(path, encoding="utf-8", errors="replace") as f:
                lines = f.read().splitlines()
            log("platform double requests (end):")
            log("\n".join("  " + l for l in lines[-25:]))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--platform", required=True)
    parser.add_argument("--api-base-url", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    for binary in (args.program, args.platform):
        if not os.access(binary, os.X_OK):
            log(f"e2e: {binary} is not built")
            return 1
    args.out = os.path.abspath(args.out)

    return run_walk(Suite(args), "e2e")


def run_walk(suite, label):
    """Runs a suite's walk within the upper bound; the exit code."""
    # The whole walk has an upper bound; a hang fails loudly instead of holding the run.
    def overtime(*_):
        raise StepFailed(f"the suite ran longer than {SUITE_TIMEOUT_S} s")
    signal.signal(signal.SIGALRM, overtime)
    signal.alarm(SUITE_TIMEOUT_S)

    started = time.monotonic()
    try:
        suite.run()
    except Exception as err:
        log(f"{label}: FAILED at step {suite.step_no:02d}: {err}")
        log(f"{label}: {len(suite.passed)} step(s) passed before it; screenshots in {suite.out}, logs in {suite.logs}")
        return 1
    finally:
        signal.alarm(0)
    log(f"{label}: all {len(suite.passed)} steps passed in {time.monotonic() - started:.0f} s")
    log(f"{label}: screenshots in {suite.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
