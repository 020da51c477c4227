"""What every walk of the desk stands on: the platform double steered through its standard input,
WebKitWebDriver driving the program's window, waits that end when what a user waits for is there,
and the walk's base class (the page's texts, the checks, the steps with their screenshots, the
print server's jobs). The areas' steps are in steps_*.py; run_e2e.py puts them together.
"""

import base64
import ctypes
import json
import os
import queue
import signal
import socket
import subprocess
import sys
import threading
import time
import traceback
import urllib.error
import urllib.request
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))

from desktop import LineReader, quit_steered, stop_group  # noqa: E402
from hand_pause import PAUSED  # noqa: E402

# Generous limits: every wait ends as soon as its condition holds.
START_TIMEOUT_S = 60
UI_TIMEOUT_S = 30
LIVE_TIMEOUT_S = 60  # stream reconnects back off up to 30 s
SUITE_TIMEOUT_S = 720
POLL_S = 0.1
MANAGER = ("menejer", "demo1234")
MANAGER_NAME = "Dilnoza Karimova"
TEXT_CONNECTED = "Jonli aloqa ulandi"
WINDOW_SIZES = ((1280, 800), (1024, 660))
SECRET_ATTRIBUTES = ["service", "uz.tavrena.restaurant", "username", "staff-session"]
PRINTER = "Kitchen"
CUPS_OUT = os.environ.get("TAVRENA_CUPS_OUT")
ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf"

# Whether a click at the element's centre reaches it: the element is laid out and the topmost
# thing there (what takes pointer events) is the element or inside it, and nothing around it waits
# for the hand's pause (what has just come under the pointer says so with aria-disabled). An element
# out of the view is brought into it first, as the driver's click would.
TAKES_CLICKS = "const paused = " + PAUSED + ";" + """
// An option is chosen through its list, which is what must take the click.
const el = arguments[0].tagName === "OPTION" ? arguments[0].closest("select") : arguments[0];
if (!el || !el.isConnected || paused(el)) return false;
el.scrollIntoView({block: "nearest", inline: "nearest"});
const r = el.getBoundingClientRect();
if (r.width === 0 || r.height === 0) return false;
const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
return hit !== null && (hit === el || el.contains(hit));
"""

FIELD_VALUE = "const el = document.querySelector(arguments[0]); return el ? el.value : null;"

# Wheels the scrolling part arguments[0] on by most of its height, back to its top from its end:
# a person looking for a row a long list draws only once it comes near the view.
WHEEL_ON = """
const list = document.querySelector(arguments[0]);
if (!list) return false;
const atEnd = list.scrollTop + list.clientHeight >= list.scrollHeight - 1;
list.scrollTo({top: atEnd ? 0 : list.scrollTop + Math.max(1, Math.floor(list.clientHeight * 0.75))});
return true;
"""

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


# Calls back, once the page has drawn what it had to do before the call (two frames: a new size or
# a scroll laid out and painted) and the pictures in view are decoded and drawn (a frame more), with
# what in the view still changes: the pictures not loaded, and the running animations and
# transitions that end by themselves. One that runs for as long as something loads (a spinner) is
# no part of it: the step waits for what it loads.
STILL_DRAWING = """
const done = arguments[arguments.length - 1];
const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
const inView = (e) => {
  const r = e.getBoundingClientRect();
  return r.width > 0 && r.height > 0 && r.bottom > 0 && r.right > 0 && r.top < innerHeight && r.left < innerWidth;
};
const name = (e) => e ? e.tagName.toLowerCase() + (e.dataset && e.dataset.testid ? "[" + e.dataset.testid + "]" : "") : "?";
(async () => {
  await frame();
  await frame();
  const pictures = Array.from(document.images).filter(inView);
  await Promise.all(pictures.map((i) => i.decode().catch(() => {})));
  await frame();
  const loading = pictures.filter((i) => i.isConnected && !(i.complete && i.naturalWidth > 0))
    .map((i) => `the picture ${i.alt || i.src.slice(0, 60)}`);
  const moving = document.getAnimations()
    .filter((a) => a.playState === "running" && a.effect && Number.isFinite(a.effect.getComputedTiming().endTime))
    .map((a) => `${a.transitionProperty || a.animationName || "an animation"} on ${name(a.effect.target)}`);
  return loading.concat(moving);
})().then(done, (e) => done([`<${e}>`]));
"""


# The driver takes a screenshot at the window's next drawing, and a page at rest draws next when
# something on it changes (the session's minute countdown): the shot would wait up to a minute.
# One pixel in a corner, too faint to see (an alpha of 1/255 against itself), changes every frame
# until STOP_DRAWING, so the window draws at once; it takes no clicks.
KEEP_DRAWING = """
let dot = window.__tavrenaDot;
if (!dot) {
  dot = document.createElement("div");
  dot.style.cssText = "position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none;z-index:2147483647";
  document.documentElement.appendChild(dot);
  window.__tavrenaDot = dot;
}
let odd = false;
const tick = () => {
  odd = !odd;
  dot.style.background = odd ? "rgba(0,0,0,0.004)" : "rgba(255,255,255,0.004)";
  window.__tavrenaDrawing = requestAnimationFrame(tick);
};
cancelAnimationFrame(window.__tavrenaDrawing);
tick();
return true;
"""

STOP_DRAWING = """
cancelAnimationFrame(window.__tavrenaDrawing);
if (window.__tavrenaDot) window.__tavrenaDot.remove();
delete window.__tavrenaDot;
return true;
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
        quit_steered(self.proc)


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

    def click(self, css, index=0, within=None):
        """Clicks the index-th match once it is there, enabled and takes clicks, as a person would: a
        person brings it into view and clicks what they see under the pointer, so nothing (a layer on
        its way out) may stand in its place at its centre. `within`: the scrolling list that holds
        it, wheeled on until it is drawn (a long list draws only the rows near its view)."""
        def nth():
            found = self.find_all(css)
            return found[index] if len(found) > index else None

        def clicked():
            element = nth()
            if element is None and within is not None:
                self.js(WHEEL_ON, within)
                return False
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
        try:
            self.js(KEEP_DRAWING)
        except (WebDriverError, urllib.error.URLError, OSError):
            pass  # no page to keep drawing (a shot of a failure): the shot may take longer
        try:
            data = self.call("GET", "/screenshot", timeout=60)
        finally:
            try:
                self.js(STOP_DRAWING)
            except (WebDriverError, urllib.error.URLError, OSError):
                pass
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


# ---- the walk ------------------------------------------------------------------------------------

class Walk:
    """A walk through the desk: the program, the platform and the driver it steers, and the steps it
    has taken. The areas' steps (steps_*.py) are its subclasses."""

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

    def wait_drawn(self, what):
        """Waits until the view is drawn as it stands: laid out at its size, its pictures in, nothing
        in it on its way (a transition, an opening animation). StepFailed, with what still changes,
        after the time-out."""
        changing = []

        def drawn():
            changing[:] = self.driver.js_async(STILL_DRAWING)
            return not changing
        wait_until(f"{what} to be drawn", drawn, detail=lambda: "still changing: " + ", ".join(changing))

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

    def shots_at_sizes(self, name):
        """Screenshots of the window at each size it is made for, back at the first size after."""
        for width, height in WINDOW_SIZES:
            self.driver.set_window_size(width, height)
            wait_until(f"the page to be {width} wide", lambda: self.driver.js("return window.innerWidth;") <= width)
            self.wait_drawn(f"the window at {width}x{height}")
            self.shot(f"{name}-{width}x{height}")
        self.driver.set_window_size(*WINDOW_SIZES[0])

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
