#!/usr/bin/env python3
"""End-to-end test of the desk: the real program, driven the way a restaurant's staff use it.

  run_e2e.py --program BIN --platform BIN --api-base-url URL --out DIR

BIN (--program) is the automation build of the program (Tavrena-Restaurant-automation), whose
window WebKitWebDriver may drive; it is compiled against URL, where the platform double
(--platform, tavrena-e2e-platform) is started and steered through its standard input. Everything
runs in a private Xvfb with its own session bus, an unlocked throwaway keyring, a notification
server (python3-dbusmock) and temporary XDG folders. Each step leaves a screenshot in DIR
(NN-step.png); a failed step leaves NN-step-FAILED.png and the end of every log.

The walk: first start and login screen; a wrong password; the manager signs in; the printing
tab chooses the kitchen printer and switches automatic printing on; a new order arrives on the
live-events stream (popup, ring, sidebar badge); accept, and its kitchen ticket prints by itself;
mark ready, and the ticket is printed again by hand; a second order is rejected with a reason; the stream drops and comes back without losing an order; the
platform answers 401 and the desk returns to the login screen; signing in again, quitting and
starting again restores the session, and automatic printing does not print the ticket again;
signing out removes it from the keyring.

Printing goes to the private print server of tests/printing/with_cupsd.sh, which the test is run
through (CUPS_SERVER, TAVRENA_CUPS_OUT): its "Kitchen" queue writes each ticket as a PDF file,
read back with pdftotext and pictured with pdftoppm beside the screenshots.
"""

import argparse
import base64
import ctypes
import json
import os
import queue
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import urllib.error
import urllib.parse
import urllib.request
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from child_output import LineReader, start_xvfb, stop_group  # noqa: E402

SCREEN = "1600x1000x24"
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
SECRET_ATTRIBUTES = ["service", "uz.tavrena.restaurant", "username", "staff-session"]
PRINTER = "Kitchen"
CUPS_OUT = os.environ.get("TAVRENA_CUPS_OUT")
TEXT_SAVED = "Saqlandi"
ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf"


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


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Desktop:
    """Xvfb, a session bus, an unlocked keyring, a notification server and XDG folders."""

    def __init__(self, logs):
        self.logs = logs
        self.tmp = tempfile.mkdtemp(prefix="tavrena-e2e-")
        self.procs = []
        self.display = None
        self.env = None
        self.notify_log = os.path.join(self.logs, "notifications.log")

    def start(self):
        for tool in ("Xvfb", "dbus-daemon", "gnome-keyring-daemon", "secret-tool", "WebKitWebDriver"):
            if shutil.which(tool) is None:
                raise StepFailed(f"{tool} is not installed (run scripts/setup)")
        dirs = {}
        for name in ("runtime", "config", "state", "cache", "data", "home"):
            path = os.path.join(self.tmp, name)
            os.mkdir(path, 0o700)
            dirs[name] = path
        self.dirs = dirs

        xvfb, self.display = start_xvfb(SCREEN)
        self.procs.append(xvfb)
        if self.display is None:
            raise StepFailed("Xvfb did not report a display number")

        env = {k: v for k, v in os.environ.items()
               if k not in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY", "SESSION_MANAGER",
                            "GNOME_KEYRING_CONTROL", "SSH_AUTH_SOCK")}
        env.update({
            "DISPLAY": self.display,
            "GDK_BACKEND": "x11",
            "NO_AT_BRIDGE": "1",
            "HOME": dirs["home"],
            "XDG_RUNTIME_DIR": dirs["runtime"],
            "XDG_CONFIG_HOME": dirs["config"],
            "XDG_STATE_HOME": dirs["state"],
            "XDG_CACHE_HOME": dirs["cache"],
            "XDG_DATA_HOME": dirs["data"],
        })
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, start_new_session=True)
        self.procs.append(bus)
        address = bus.stdout.readline().decode().strip()
        if not address:
            raise StepFailed("dbus-daemon did not report its address")
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        self.env = env

        # The keyring: a fresh "login" keyring under the private data folder, unlocked with a
        # fixed password read from standard input.
        keyring = subprocess.Popen(
            ["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(self.logs, "keyring.log"), "w"), env=env, start_new_session=True)
        self.procs.append(keyring)
        keyring.stdin.write(b"tavrena-e2e")
        keyring.stdin.close()
        wait_until("the Secret Service on the private bus", lambda: self.bus_has("org.freedesktop.secrets"),
                   START_TIMEOUT_S)

        notify = subprocess.Popen(
            [sys.executable, "-m", "dbusmock", "--session", "--template", "notification_daemon",
             "-l", self.notify_log],
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.logs, "notification-server.log"), "w"),
            env=env, start_new_session=True)
        self.procs.append(notify)
        wait_until("the notification server on the private bus",
                   lambda: self.bus_has("org.freedesktop.Notifications"), START_TIMEOUT_S)
        log(f"desktop: Xvfb on {self.display}, private bus, keyring and notification server; "
            f"XDG folders under {self.tmp}")

    def bus_has(self, name):
        out = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
             "org.freedesktop.DBus.NameHasOwner", f"string:{name}"],
            env=self.env, capture_output=True, text=True, timeout=10)
        return out.returncode == 0 and "boolean true" in out.stdout

    def secret(self):
        """The stored session in the keyring, or None."""
        out = subprocess.run(["secret-tool", "lookup", *SECRET_ATTRIBUTES], env=self.env,
                             capture_output=True, text=True, timeout=30)
        return out.stdout if out.returncode == 0 and out.stdout else None

    def notifications(self):
        try:
            with open(self.notify_log, encoding="utf-8", errors="replace") as f:
                return [line for line in f if " Notify " in line]
        except FileNotFoundError:
            return []

    def close_window(self, title):
        """Closes the window the way a window manager's close button does (WM_DELETE_WINDOW)."""
        close_x11_window(self.display, title)

    def stop(self):
        for proc in reversed(self.procs):
            stop_group(proc)
        shutil.rmtree(self.tmp, ignore_errors=True)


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
        self.proc = subprocess.Popen([self.binary, "--port", str(self.port)], stdin=subprocess.PIPE,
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
        """Clicks the index-th match once it is there and enabled, as a pointer would."""
        def nth():
            found = self.find_all(css)
            return found[index] if len(found) > index else None
        element = wait_until(f"{css} to be there", nth)
        wait_until(f"{css} to be enabled",
                   lambda: self.call("GET", f"/element/{element}/enabled") is True)
        self.call("POST", f"/element/{element}/click", {})

    def type(self, css, text):
        element = wait_until(f"{css} to be there", lambda: self.find(css))
        self.call("POST", f"/element/{element}/clear", {})
        self.call("POST", f"/element/{element}/value", {"text": text})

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
                subprocess.run(["import", "-display", self.desktop.display, "-window", "root", path],
                               check=True, capture_output=True, timeout=30)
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

    # -- the steps --

    def first_start(self):
        self.check("no stored session before the first start", self.desktop.secret() is None)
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
        self.check("the stored session is in the keyring", self.desktop.secret() is not None)
        self.wait_live()
        self.check("no order waits at start", not self.present(tid("nav-orders-badge")),
                   f"badge {self.safe(lambda: self.text(tid('nav-orders-badge')))!r}")
        self.check("no popup at start", not self.present(tid("incoming-popup")))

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
        made = self.platform("place", "delivery")
        self.check("the frame reached an open stream", made["streams"] >= 1, f"open streams: {made['streams']}")
        self.orders["first"] = made["id"]
        self.wait_present(tid("incoming-popup"), "the incoming-order popup")
        wait_until("the popup to show the new order", lambda: self.popup_order() == made["id"],
                   detail=lambda: f"it shows {self.safe(self.popup_order)!r}")
        self.check("the popup shows the order's items", len(self.texts(tid("incoming-item"))) >= 1)
        self.wait_text(tid("nav-orders-badge"), "1", what="the sidebar badge to count one waiting order")
        wait_until("the ring to start", lambda: "start" in self.ring_lines(), detail=lambda: str(self.ring_lines()))
        self.wait_text(tid("incoming-waiting"), "Kutayotgan: 1", what="the popup to count one waiting order")

    def accept(self):
        order_id = self.orders["first"]
        self.mark_log()
        self.driver.click(tid("incoming-accept"))
        wait_until("the order to be accepted at the platform", lambda: self.order_status(order_id) == "PREPARING",
                   detail=lambda: f"status {self.safe(lambda: self.order_status(order_id))!r}")
        wait_until("the ring to stop", lambda: "stop" in self.ring_lines(), detail=lambda: str(self.ring_lines()))
        self.wait_absent(tid("incoming-popup"), "the popup to close")
        self.wait_absent(tid("nav-orders-badge"), "the sidebar badge to go")
        # The orders screen shows it in the kitchen.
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
        wait_until("the orders screen to show the ring", lambda: self.attr(tid("ring-state"), "data-ringing") == "true")
        self.driver.click(tid("incoming-accept"))
        order_id = made["id"]
        wait_until("the third order to be accepted", lambda: self.order_status(order_id) == "PREPARING",
                   detail=lambda: f"status {self.safe(lambda: self.order_status(order_id))!r}")
        self.wait_absent(tid("incoming-popup"), "the popup to close")
        self.wait_absent(tid("ring-state"), "the orders screen's ring state to go")
        for key, tab in (("first", "READY"), ("second", "CLOSED"), ("third", "PREPARING")):
            self.driver.click(tid(f"tab-{tab}"))
            self.wait_present(tid("order-card", f'[data-order-id="{self.orders[key]}"]'),
                              f"the {key} order on the {tab} tab after the reconnect")

    def session_expires(self):
        self.platform("revoke-sessions")
        self.platform("frame", "order")
        self.wait_present(tid("login-screen"), "the login screen after the platform's 401", LIVE_TIMEOUT_S)
        self.wait_present(tid("login-expired"), "the session-expired notice")
        title = self.text(tid("login-expired")) or ""
        self.check("the notice says the session ended", TEXT_EXPIRED_TITLE in title, f"it reads {title!r}")
        wait_until("the stored session to be dropped from the keyring", lambda: self.desktop.secret() is None)

    def sign_in_again(self):
        self.sign_in(*MANAGER)
        self.wait_signed_in()
        self.wait_live()
        self.check("the stored session is in the keyring again", self.desktop.secret() is not None)

    def quit_program(self):
        self.logins_before_restart = self.platform("count", "POST", "/api/auth/login")["count"]
        self.shot("before-quit")
        pids = self.driver.program_pids(self.args.program)
        self.check("the program runs", len(pids) == 1, f"processes: {pids}")
        self.desktop.close_window("Tavrena Restaurant")
        wait_until("the program to end after its window closed",
                   lambda: not self.driver.program_pids(self.args.program), START_TIMEOUT_S)
        self.driver.end_session()
        self.check("the stored session survives quitting", self.desktop.secret() is not None)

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
        wait_until("the stored session to be gone from the keyring", lambda: self.desktop.secret() is None)
        self.check("the platform session was ended", self.platform("sessions")["valid"] == 0)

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
        self.desktop = Desktop(self.logs)
        try:
            self.desktop.start()
            self.platform = Platform(self.args.platform, port, self.logs)
            self.platform.start(self.desktop.env)
            self.driver = Driver(self.desktop.env, self.logs)
            steps = [
                ("first-start-login-screen", self.first_start),
                ("wrong-password", self.wrong_password),
                ("manager-signs-in", self.manager_signs_in),
                ("print-settings-kitchen-printer", self.printing_settings),
                ("new-order-popup-ring-badge", self.new_order_arrives),
                ("accept-ring-stops-preparing", self.accept),
                ("kitchen-ticket-printed-by-itself", self.kitchen_ticket_printed),
                ("mark-ready", self.mark_ready),
                ("ticket-printed-again-by-hand", self.print_again_by_hand),
                ("second-order-rejected", self.reject_second),
                ("stream-drops-and-returns", self.stream_drops),
                ("platform-401-session-expired", self.session_expires),
                ("sign-in-again", self.sign_in_again),
                ("quit", self.quit_program),
                ("restart-session-restored", self.restart_restores),
                ("no-second-automatic-print", self.no_second_automatic_print),
                ("sign-out-keyring-cleared", self.sign_out),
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

    # The whole walk has an upper bound; a hang fails loudly instead of holding the run.
    def overtime(*_):
        raise StepFailed(f"the suite ran longer than {SUITE_TIMEOUT_S} s")
    signal.signal(signal.SIGALRM, overtime)
    signal.alarm(SUITE_TIMEOUT_S)

    suite = Suite(args)
    started = time.monotonic()
    try:
        suite.run()
    except Exception as err:
        log(f"e2e: FAILED at step {suite.step_no:02d}: {err}")
        log(f"e2e: {len(suite.passed)} step(s) passed before it; screenshots in {args.out}, logs in {suite.logs}")
        return 1
    finally:
        signal.alarm(0)
    log(f"e2e: all {len(suite.passed)} steps passed in {time.monotonic() - started:.0f} s")
    log(f"e2e: screenshots in {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
