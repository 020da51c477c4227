#!/usr/bin/env python3
"""A private desktop for the real program: Xvfb on a free display, a session bus of its own,
temporary XDG folders with the user folders a desktop session makes (Desktop, Documents,
Downloads, … named in user-dirs.dirs by xdg-user-dirs-update), and when asked an unlocked throwaway keyring (gnome-keyring, the Secret
Service) and a notification server (python3-dbusmock). The real-window tests
(tests/window/run_probe.py), the end-to-end walk (tests/e2e/run_e2e.py), scripts/run and the
native tests of the keyring and the notifications ("desktop.py with") all set their desktop up
through this module, so each run is alone and leaves nothing behind.

Also here: reading a child's output line by line, ending a child with all it started, and a
screenshot taken once the page has been drawn.

As a program:

  desktop.py with [--keyring] [--notifications] -- PROGRAM [ARGUMENTS...]

      Runs PROGRAM (a native test) on a private session bus without a display, with temporary
      XDG folders and, as asked, an unlocked keyring and a notification server (whose process id
      is in TAVRENA_NOTIFY_SERVER_PID, so that a test can take it away). Answers PROGRAM's exit
      code.

  desktop.py run --folders DIR --log FILE --screenshot FILE --started TEXT [--keyring]
                 [--notifications] -- PROGRAM [ARGUMENTS...]

      Runs PROGRAM in a private desktop whose XDG folders (and keyring) live under DIR and stay
      there between runs; its output goes to FILE. Once PROGRAM has printed a line holding TEXT
      and its window has been drawn, a screenshot goes to --screenshot (and is checked not to be
      blank). Runs until PROGRAM ends or Ctrl-C; answers PROGRAM's exit code.
"""

import argparse
import importlib.util
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

SCREEN = "1600x1000x24"
START_TIMEOUT_S = 60
DRAWN_TIMEOUT_S = 60
# The throwaway keyring's password. scripts/run keeps its keyring under build/run/ between runs.
KEYRING_PASSWORD = "tavrena-run"
# A screenshot counts as blank below either of these.
MIN_COLOURS = 50
MIN_STDDEV = 0.01
# Two screenshots in a row that differ in fewer pixels than this share of the screen show a
# page that has finished drawing (a blinking caret changes a few).
SETTLED_SHARE = 0.002

# What of the caller's environment would reach the real desktop, or a test's own switches.
FOREIGN_ENV = ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY", "SESSION_MANAGER",
               "GNOME_KEYRING_CONTROL", "SSH_AUTH_SOCK")


class DesktopError(Exception):
    """The desktop could not be set up."""


# ---- children ---------------------------------------------------------------------------------

def quit_steered(proc):
    """Asks a program read from its standard input (the steered platform double) to quit, then
    ends whatever of it is left."""
    if proc is not None and proc.poll() is None:
        try:
            proc.stdin.write(b"quit\n")
            proc.stdin.close()
            proc.wait(timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            pass
    stop_group(proc)


def stop_group(proc, grace=5.0):
    """Ends a child started in its own session, and everything it started."""
    if proc is None or proc.poll() is not None:
        return
    for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, 5.0)):
        try:
            os.killpg(proc.pid, sig)
        except ProcessLookupError:
            return
        try:
            proc.wait(timeout=wait)
            return
        except subprocess.TimeoutExpired:
            continue


class LineReader:
    """Keeps every line of one output stream of a child, read on a thread; optionally copies
    each line to a sink (a log file)."""

    def __init__(self, stream, tag, sink=None):
        self.tag = tag
        self.lines = []
        self.cond = threading.Condition()
        self.closed = False
        self.sink = sink
        self.thread = threading.Thread(target=self._run, args=(stream,), daemon=True)
        self.thread.start()

    def _run(self, stream):
        for raw in stream:
            line = raw.decode("utf-8", "replace").rstrip("\n") if isinstance(raw, bytes) else raw.rstrip("\n")
            if self.sink is not None:
                self.sink.write(line + "\n")
                self.sink.flush()
            with self.cond:
                self.lines.append(line)
                self.cond.notify_all()
        with self.cond:
            self.closed = True
            self.cond.notify_all()

    def wait_for(self, predicate, timeout):
        """The first line for which predicate holds, or None at time-out or end of output."""
        deadline = time.monotonic() + timeout
        seen = 0
        with self.cond:
            while True:
                while seen < len(self.lines):
                    if predicate(self.lines[seen]):
                        return self.lines[seen]
                    seen += 1
                if self.closed:
                    return None
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.cond.wait(left)

    def text(self):
        with self.cond:
            return "\n".join(self.lines)

    def tail(self, n=40):
        with self.cond:
            return "\n".join(f"  [{self.tag}] {line}" for line in self.lines[-n:])


def processes_running(path):
    """The processes whose program file is `path` (also after it was replaced or removed: the
    old file's name then ends in ' (deleted)')."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            exe = os.readlink(f"/proc/{entry}/exe")
        except OSError:
            continue
        if exe == path or exe == path + " (deleted)":
            found.append(int(entry))
    return found


def stop_processes(pids, grace=5.0):
    """Ends processes that are no children of ours (a desktop started them): asks first, then
    forces those still there."""
    for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, 5.0)):
        left = []
        for pid in pids:
            try:
                os.kill(pid, sig)
                left.append(pid)
            except ProcessLookupError:
                pass
        if wait_until(lambda: not any(process_alive(pid) for pid in left), wait):
            return


def process_alive(pid):
    """The process runs (a process that ended and waits to be reaped does not)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (OSError, IndexError):
        return False


def wait_until(predicate, timeout, step=0.1):
    """The first true answer of predicate(), or None when the time runs out."""
    deadline = time.monotonic() + timeout
    while True:
        answer = predicate()
        if answer:
            return answer
        if time.monotonic() > deadline:
            return None
        time.sleep(step)


def start_xvfb(screen):
    """Starts Xvfb on the first free display, in a session of its own. Answers the process and
    the display (":N"), or the process and None when Xvfb did not report its display."""
    read_fd, write_fd = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    os.close(write_fd)
    number = b""
    deadline = time.monotonic() + 30
    with os.fdopen(read_fd, "rb") as pipe:
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = pipe.read(1)
            if not chunk:
                break
            number += chunk
    if not number.strip().isdigit():
        return proc, None
    return proc, ":" + number.strip().decode()


def dbusmock_python():
    """An interpreter that has python3-dbusmock: this one, or Debian's own."""
    if importlib.util.find_spec("dbusmock") is not None:
        return sys.executable
    for candidate in ("/usr/bin/python3", shutil.which("python3")):
        if candidate and subprocess.run([candidate, "-c", "import dbusmock"], capture_output=True).returncode == 0:
            return candidate
    return None


# ---- the desktop --------------------------------------------------------------------------------

class Desktop:
    """Xvfb, a session bus and XDG folders; with keyring=True an unlocked Secret Service, with
    notifications=True a notification server that logs what it is sent.

    screen: Xvfb's screen ("WxHxDEPTH"); None: no display at all (tests without a window).
    folders: where config, state, cache, data and home live (kept); none: a temporary folder.
    logs: where the keyring's and the notification server's logs go; none: the temporary folder.
    drop_env: more variables of the caller's environment that the programs must not see.
    user_dirs: the user folders a desktop session makes at login (xdg-user-dirs-update: Desktop,
    Documents, Downloads, …, named in $XDG_CONFIG_HOME/user-dirs.dirs); a dict renames some of
    them under the home folder ({"DOWNLOAD": "Yuklab olinganlar"}, as a translated desktop
    names them); False: none, as on a bare machine.
    """

    def __init__(self, screen=SCREEN, keyring=False, notifications=False, folders=None, logs=None,
                 drop_env=(), user_dirs=True):
        self.screen = screen
        self.keyring = keyring
        self.notifications_wanted = notifications
        self.folders = folders
        self.drop_env = tuple(drop_env)
        self.user_dirs = user_dirs
        self.tmp = None
        self.logs = logs
        self.procs = []
        self.display = None
        self.env = None
        self.dirs = {}
        self.notify_log = None
        self.notify_server = None

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def start(self):
        tools = ["dbus-daemon", "dbus-send"] + (["Xvfb", "import", "convert"] if self.screen else [])
        if self.user_dirs:
            tools += ["xdg-user-dirs-update", "xdg-user-dir"]
        if self.keyring:
            tools += ["gnome-keyring-daemon", "secret-tool"]
        for tool in tools:
            if shutil.which(tool) is None:
                raise DesktopError(f"{tool} is not installed (run scripts/setup)")
        mock_python = dbusmock_python() if self.notifications_wanted else None
        if self.notifications_wanted and mock_python is None:
            raise DesktopError("python3-dbusmock is not installed (run scripts/setup)")

        self.tmp = tempfile.mkdtemp(prefix="tavrena-desktop-")
        self.logs = self.logs or self.tmp
        os.makedirs(self.logs, exist_ok=True)
        base = self.folders or self.tmp
        for name in ("runtime", "config", "state", "cache", "data", "home"):
            # The runtime folder is always new and private; the others stay when they are kept.
            path = os.path.join(self.tmp if name == "runtime" else base, name)
            os.makedirs(path, mode=0o700, exist_ok=True)
            os.chmod(path, 0o700)
            self.dirs[name] = path

        env = {k: v for k, v in os.environ.items() if k not in FOREIGN_ENV + ("DISPLAY",) + self.drop_env}
        if self.screen:
            xvfb, self.display = start_xvfb(self.screen)
            self.procs.append(xvfb)
            if self.display is None:
                raise DesktopError("Xvfb did not report a display number")
            env.update({"DISPLAY": self.display, "GDK_BACKEND": "x11"})
        env.update({
            "NO_AT_BRIDGE": "1",
            "HOME": self.dirs["home"],
            "XDG_RUNTIME_DIR": self.dirs["runtime"],
            "XDG_CONFIG_HOME": self.dirs["config"],
            "XDG_STATE_HOME": self.dirs["state"],
            "XDG_CACHE_HOME": self.dirs["cache"],
            "XDG_DATA_HOME": self.dirs["data"],
        })
        if self.user_dirs:
            self.make_user_dirs(env)
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, start_new_session=True)
        self.procs.append(bus)
        address = bus.stdout.readline().decode().strip()
        if not address:
            raise DesktopError("dbus-daemon did not report its address")
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        self.env = env

        if self.keyring:
            # A "login" keyring under the data folder, unlocked with the password on standard input.
            keyring = subprocess.Popen(
                ["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                stderr=open(os.path.join(self.logs, "keyring.log"), "w"), env=env, start_new_session=True)
            self.procs.append(keyring)
            keyring.stdin.write(KEYRING_PASSWORD.encode())
            keyring.stdin.close()
            if not wait_until(lambda: self.bus_has("org.freedesktop.secrets"), START_TIMEOUT_S):
                raise DesktopError("the keyring did not appear on the private bus")

        if self.notifications_wanted:
            self.notify_log = os.path.join(self.logs, "notifications.log")
            notify = subprocess.Popen(
                [mock_python, "-m", "dbusmock", "--session", "--template", "notification_daemon",
                 "-l", self.notify_log],
                stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.logs, "notification-server.log"), "w"),
                env=env, start_new_session=True)
            self.procs.append(notify)
            self.notify_server = notify
            if not wait_until(lambda: self.bus_has("org.freedesktop.Notifications"), START_TIMEOUT_S):
                raise DesktopError("the notification server did not appear on the private bus")

    def make_user_dirs(self, env):
        """What a desktop session does at login: makes the user folders that are missing and names
        them in user-dirs.dirs (kept folders stay as they are; a named folder that is gone is named
        the home folder again). Renamed ones are made under their own name."""
        def update(*args):
            out = subprocess.run(["xdg-user-dirs-update", *args], env=env, capture_output=True, text=True,
                                 timeout=30)
            if out.returncode != 0:
                raise DesktopError(f"xdg-user-dirs-update {' '.join(args)} failed: {out.stderr.strip()}")

        update()
        renamed = self.user_dirs if isinstance(self.user_dirs, dict) else {}
        for key, name in renamed.items():
            path = os.path.join(self.dirs["home"], name)
            before = subprocess.run(["xdg-user-dir", key], env=env, capture_output=True, text=True,
                                    timeout=30).stdout.strip()
            os.makedirs(path, mode=0o700, exist_ok=True)
            update("--set", key, path)
            # The folder under its untranslated name goes, as long as nothing was put in it.
            if before.rstrip("/") not in (path, self.dirs["home"]) and os.path.isdir(before) \
                    and not os.listdir(before):
                os.rmdir(before)

    def user_dir(self, key):
        """The user folder user-dirs.dirs names for key ("DOWNLOAD", "DOCUMENTS", …), as GLib
        reads it."""
        return self.run(["xdg-user-dir", key])

    def describe(self):
        extras = [name for name, on in (("a keyring", self.keyring),
                                        ("a notification server", self.notifications_wanted)) if on]
        where = f"Xvfb on {self.display}" if self.display else "no display"
        folders = "XDG and user folders" if self.user_dirs else "XDG folders"
        return (f"{where}, a private session bus" + "".join(f", {e}" for e in extras)
                + f"; {folders} under {self.folders or self.tmp}")

    def stop(self):
        for proc in reversed(self.procs):
            stop_group(proc)
        self.procs = []
        if self.tmp:
            shutil.rmtree(self.tmp, ignore_errors=True)
            self.tmp = None

    # -- programs on this desktop --

    def launch(self, argv, extra_env=None, **popen):
        """Starts a program on this desktop in a session of its own; by default its standard
        output and error come together through a pipe."""
        env = dict(self.env)
        env.update(extra_env or {})
        popen.setdefault("stdout", subprocess.PIPE)
        popen.setdefault("stderr", subprocess.STDOUT)
        popen.setdefault("stdin", subprocess.DEVNULL)
        return subprocess.Popen(argv, env=env, start_new_session=True, **popen)

    def run(self, argv, timeout=15):
        """Runs a short client (xdotool) on this desktop; its standard output, stripped."""
        out = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=timeout)
        return out.stdout.strip()

    def bus_has(self, name):
        out = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
             "org.freedesktop.DBus.NameHasOwner", f"string:{name}"],
            env=self.env, capture_output=True, text=True, timeout=10)
        return out.returncode == 0 and "boolean true" in out.stdout

    def secret(self, *attributes):
        """The secret stored in the keyring under these attribute pairs, or None."""
        out = subprocess.run(["secret-tool", "lookup", *attributes], env=self.env,
                             capture_output=True, text=True, timeout=30)
        return out.stdout if out.returncode == 0 and out.stdout else None

    def notifications(self):
        """The Notify calls the notification server received, one record each (a record runs over
        several lines when a text in it has line breaks)."""
        try:
            with open(self.notify_log, encoding="utf-8", errors="replace") as f:
                text = f.read()
        except (FileNotFoundError, TypeError):
            return []
        # Each record starts on a line of its own with the time it was received.
        records = re.split(r"^(?=\d+\.\d+ \w)", text, flags=re.MULTILINE)
        return [record for record in records if re.match(r"\d+\.\d+ Notify ", record)]

    def screenshot(self, path):
        """The whole screen as a PNG at path."""
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        subprocess.run(["import", "-display", self.display, "-window", "root", path], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=30)
        return path


# ---- screenshots ----------------------------------------------------------------------------------

def image_figures(path):
    """(unique colours, standard deviation in 0..1) of a picture."""
    out = subprocess.run(["convert", path, "-format", "%k %[fx:standard_deviation]", "info:"],
                         check=True, capture_output=True, text=True, timeout=60).stdout.split()
    return int(out[0]), float(out[1])


def looks_blank(colours, stddev):
    return colours <= MIN_COLOURS or stddev <= MIN_STDDEV


def changed_share(first, second, screen=SCREEN):
    """The share of pixels that differ between two pictures of the screen (small differences of
    colour aside)."""
    out = subprocess.run(["compare", "-metric", "AE", "-fuzz", "3%", first, second, "null:"],
                         capture_output=True, text=True, timeout=60)
    if out.returncode not in (0, 1):
        return 1.0
    try:
        pixels = float(out.stderr.split()[0])
    except (IndexError, ValueError):
        return 1.0
    width, height = (int(n) for n in re.findall(r"\d+", screen)[:2])
    return pixels / (width * height)


def screenshot_when_drawn(desktop, path, timeout=DRAWN_TIMEOUT_S):
    """Takes screenshots until one is not blank and the next shows nothing more being drawn (or
    the time runs out); the last one stays at path. Answers its (colours, stddev)."""
    deadline = time.monotonic() + timeout
    before = path + ".before.png"
    try:
        drawn = False
        while True:
            desktop.screenshot(path)
            figures = image_figures(path)
            if drawn and changed_share(before, path, desktop.screen) < SETTLED_SHARE:
                return figures
            drawn = not looks_blank(*figures)
            if time.monotonic() > deadline:
                return figures
            if drawn:
                shutil.copyfile(path, before)
            time.sleep(0.5)
    finally:
        if os.path.exists(before):
            os.remove(before)


# ---- scripts/run ----------------------------------------------------------------------------------

def run_program(args):
    """The program in a kept private desktop, with a screenshot once it has been drawn."""
    def say(text):
        print(f"run: {text}", flush=True)

    os.makedirs(os.path.dirname(os.path.abspath(args.log)), exist_ok=True)
    with Desktop(keyring=args.keyring, notifications=args.notifications, folders=args.folders,
                 logs=args.folders) as desktop, open(args.log, "w") as log:
        say(f"no display: the client runs in {desktop.describe()}")
        proc = desktop.launch(args.program)
        out = LineReader(proc.stdout, "client", log)
        try:
            if out.wait_for(lambda line: args.started in line, START_TIMEOUT_S) is None:
                say(f"the client did not start (exit code {proc.poll()}); the end of {args.log}:")
                print(out.tail(20), flush=True)
                return 1
            say(f"client started; its log: {args.log}")
            try:
                colours, stddev = screenshot_when_drawn(desktop, args.screenshot)
                if looks_blank(colours, stddev):
                    say(f"the screenshot is blank ({colours} colours): {args.screenshot}")
                else:
                    say(f"screenshot of the drawn window: {args.screenshot}")
            except (subprocess.CalledProcessError, subprocess.TimeoutExpired) as err:
                say(f"no screenshot: {err}")
            say("to see the window itself, run scripts/run where a display is (DISPLAY set): it opens there")
            say("running until the client ends or Ctrl-C")
            return proc.wait()
        except KeyboardInterrupt:
            say("stopping")
            return 130
        finally:
            stop_group(proc)
            out.thread.join(timeout=5)


def run_with(args):
    """A command on a private session bus without a display, reading this one's standard input;
    answers its exit code."""
    with Desktop(screen=None, keyring=args.keyring, notifications=args.notifications) as desktop:
        # Desktop preferences live in memory; a test that takes the notification server away
        # finds its process id in TAVRENA_NOTIFY_SERVER_PID.
        extra = {"GSETTINGS_BACKEND": "memory"}
        if desktop.notify_server is not None:
            extra["TAVRENA_NOTIFY_SERVER_PID"] = str(desktop.notify_server.pid)
        proc = desktop.launch(args.program, extra, stdin=None, stdout=None, stderr=None)
        try:
            code = proc.wait()
        finally:
            stop_group(proc)
        return code if code >= 0 else 128 - code


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    with_ = sub.add_parser("with")
    with_.add_argument("--keyring", action="store_true")
    with_.add_argument("--notifications", action="store_true")
    with_.add_argument("program", nargs="+")
    run = sub.add_parser("run")
    run.add_argument("--folders", required=True)
    run.add_argument("--log", required=True)
    run.add_argument("--screenshot", required=True)
    run.add_argument("--started", required=True)
    run.add_argument("--keyring", action="store_true")
    run.add_argument("--notifications", action="store_true")
    run.add_argument("program", nargs="+")
    args = parser.parse_args()
    # Ctrl-C, SIGTERM and the end of the terminal end the run the same way (also when the
    # caller started it with SIGINT ignored, as a shell does with background commands).
    signal.signal(signal.SIGINT, signal.default_int_handler)
    signal.signal(signal.SIGTERM, signal.default_int_handler)
    signal.signal(signal.SIGHUP, signal.default_int_handler)
    try:
        return run_program(args) if args.command == "run" else run_with(args)
    except DesktopError as err:
        print(f"{args.command}: {err}", file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        return 130


if __name__ == "__main__":
    sys.exit(main())
