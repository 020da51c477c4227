"""What the benchmarks of the real window share: the build they measure, the platform double they
steer, the window whose page they script, the readers of the process tree's CPU time and memory,
and the ratio and verdict of an aim. bench/idle_cpu, bench/soak and bench/scale import it; it is
not a program of its own.

The window is bench/idle_window.cpp: the program as it ships (Release), built against the
platform double on a free loopback port (the double takes one as it starts, and the program is
given its address in TAVRENA_BENCH_API_BASE_URL), so that two runs on one machine never meet. It
reads one script a line on its standard input, runs it in the page and prints the result. Everything
runs in the private desktop of the tests (tests/support/desktop.py).
"""

import json
import os
import queue
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
from desktop import Desktop, LineReader, quit_steered, stop_group  # noqa: E402,F401  (Desktop: for the benchmarks)
from hand_pause import PAUSED, paused  # noqa: E402,F401  (PAUSED: for the benchmarks)

START_TIMEOUT_S = 60
UI_TIMEOUT_S = 60
MANAGER = ("menejer", "demo1234")
TEXT_CONNECTED = "Jonli aloqa ulandi"


def log(msg):
    print(msg, flush=True)


def sh(argv):
    log("$ " + " ".join(argv))
    subprocess.run(argv, check=True, cwd=ROOT)


# ---- the build -------------------------------------------------------------------------------------

def build(build_dir, skip):
    """(the steerable program, the platform program, the bare window), built first (Release, with
    -DTAVRENA_BENCH=ON) unless `skip`."""
    program = os.path.join(build_dir, "bench", "tavrena-bench-idle-window")
    platform = os.path.join(build_dir, "tools", "platform", "tavrena-platform")
    bare = os.path.join(build_dir, "bench", "bare-window")
    if not skip:
        sh(["scripts/setup", "--tests"])
        sh(["npm", "--prefix", "ui", "run", "build"])
        sh(["cmake", "-S", ROOT, "-B", build_dir, "-G", "Ninja", "-DTAVRENA_BENCH=ON", "-DCMAKE_BUILD_TYPE=Release"])
        sh(["cmake", "--build", build_dir, "--target", "tavrena-bench-idle-window", "--target", "tavrena-platform",
            "--target", "tavrena-bench-bare-window"])
    for path in (program, platform, bare):
        if not os.path.exists(path):
            raise SystemExit(f"bench: {path} is missing (configure the build with -DTAVRENA_BENCH=ON)")
    return program, platform, bare


def cmake_cache(build_dir, name):
    """The value of one variable in the build's CMake cache (None when it has none)."""
    try:
        with open(os.path.join(build_dir, "CMakeCache.txt")) as f:
            for line in f:
                if line.startswith(name + ":"):
                    return line.rstrip("\n").split("=", 1)[1]
    except OSError:
        pass
    return None


def build_type(build_dir):
    """The build's type, as its figures are to be read: Release, or Debug."""
    return cmake_cache(build_dir, "CMAKE_BUILD_TYPE") or "Debug"


# ---- the process tree: CPU time ----------------------------------------------------------------------

def process_tree(root_pid):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        children.setdefault(ppid, []).append(int(entry))
    tree, todo = [], [root_pid]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo.extend(children.get(pid, []))
    return tree


def name_of(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return "?"


def cpu_ns(pids, switches=None):
    """{(pid, tid): ns on a CPU} for every thread of pids; with `switches` (a dict) also fills
    {(pid, tid): (thread name, context switches so far)}, voluntary and involuntary together."""
    out = {}
    for pid in pids:
        try:
            tids = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for tid in tids:
            try:
                with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                    out[(pid, tid)] = int(f.read().split()[0])
                if switches is not None:
                    with open(f"/proc/{pid}/task/{tid}/comm") as f:
                        comm = f.read().strip()
                    count = 0
                    with open(f"/proc/{pid}/task/{tid}/status") as f:
                        for line in f:
                            if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                                count += int(line.split()[1])
                    switches[(pid, tid)] = (comm, count)
            except (OSError, ValueError, IndexError):
                continue
    return out


class CpuReading:
    """The tree's CPU time at one moment, to tell what it used since."""

    def __init__(self, root_pid):
        self.root_pid = root_pid
        self.at = time.monotonic()
        self.switches = {}
        self.ns = cpu_ns(process_tree(root_pid), self.switches)

    def since(self, later=None):
        """(% of one core, {process name: %}) from this reading to `later` (default: now)."""
        later = later or CpuReading(self.root_pid)
        elapsed = later.at - self.at
        by_name = {}
        for (pid, tid), ns in later.ns.items():
            name = name_of(pid)
            by_name[name] = by_name.get(name, 0.0) + 100.0 * (ns - self.ns.get((pid, tid), 0)) / 1e9 / elapsed
        return sum(by_name.values()), by_name

    def wakeups_since(self, later):
        """{(process name, thread name): context switches per second} from this reading to
        `later`: how often each thread woke, whatever the machine's load."""
        elapsed = later.at - self.at
        out = {}
        for key, (comm, count) in later.switches.items():
            before = self.switches.get(key, (comm, 0))[1]
            name = (name_of(key[0]), comm)
            out[name] = out.get(name, 0.0) + (count - before) / elapsed
        return out


def load_average():
    """The machine's load over the last minute."""
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def load_averages():
    """The machine's load over the last 1, 5 and 15 minutes, as text."""
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


# ---- the process tree: memory ------------------------------------------------------------------------

def resident_kib(pid):
    """(RSS, its anonymous part) in KiB. The anonymous part is what the process allocated itself;
    the rest, mapped files, shrinks and grows as the machine's other programs need memory."""
    rss = anon = 0
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    rss = int(line.split()[1])
                elif line.startswith("RssAnon:"):
                    anon = int(line.split()[1])
    except OSError:
        pass
    return rss, anon


def memory_by_process(root_pid):
    """{process name: (RSS, anonymous RSS) in MiB} over the program's process tree."""
    out = {}
    for pid in process_tree(root_pid):
        name = name_of(pid)
        rss, anon = resident_kib(pid)
        old = out.get(name, (0.0, 0.0))
        out[name] = (old[0] + rss / 1024.0, old[1] + anon / 1024.0)
    return out


def pss_mib(pid):
    """The proportional set size of one process (its share of pages it shares with others), MiB."""
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return 0.0


def web_pss(root_pid):
    """PSS of the web processes the program started (the page), MiB."""
    return sum(pss_mib(pid) for pid in process_tree(root_pid) if name_of(pid).startswith("WebKitWebProces"))


# ---- ratio and verdict -------------------------------------------------------------------------------

def ratio(value, base):
    """`value` against `base` (infinite when the base is nothing)."""
    return value / base if base > 0 else float("inf")


def verdict(holds):
    """What a figure says of its aim."""
    return "holds" if holds else "not reached"


# ---- the platform double ------------------------------------------------------------------------------

class Platform:
    """The platform double (tavrena-platform --steered) on a free loopback port (`origin` is its
    address), steered one JSON line at a time; `extra` are further arguments of the program (order
    pages of 100, say)."""

    def __init__(self, desk, binary, logdir, extra=()):
        self.proc = desk.launch([binary, "--steered", "--quiet", "--port", "0", *extra], stdin=subprocess.PIPE,
                                stderr=open(os.path.join(logdir, "platform.log"), "w"))
        self.answers = LineReader(self.proc.stdout, "platform")
        ready = self.answers.wait_for(lambda line: '"ready"' in line, START_TIMEOUT_S)
        if ready is None:
            raise SystemExit("bench: the platform double did not start")
        self.origin = json.loads(ready)["ready"]

    def command(self, line, refusal_ok=False, timeout=START_TIMEOUT_S):
        """The double's answer to one steering command (one JSON line); a refusal ends the
        benchmark unless `refusal_ok`."""
        before = len(self.answers.lines)
        self.proc.stdin.write((line + "\n").encode())
        self.proc.stdin.flush()
        deadline = time.monotonic() + timeout
        # Woken by the answer itself: the soak bench's hands send a command for every order.
        with self.answers.cond:
            while len(self.answers.lines) <= before:
                left = deadline - time.monotonic()
                if left <= 0 or self.answers.closed:
                    raise SystemExit(f"bench: the platform double did not answer {line!r}")
                self.answers.cond.wait(left)
            raw = self.answers.lines[before]
        answer = json.loads(raw)
        if not answer.get("ok") and not refusal_ok:
            raise SystemExit(f"bench: the platform double refused {line!r}: {answer}")
        return answer

    def stop(self):
        quit_steered(self.proc)


# ---- the window ---------------------------------------------------------------------------------------

class Window:
    """The program, with scripts sent to its page one a line. `patience` (seconds) is how long a
    script's answer and what the page is waited for may take."""

    def __init__(self, desk, binary, platform, logdir, patience=UI_TIMEOUT_S):
        self.patience = patience
        self.proc = desk.launch([binary], {"TAVRENA_BENCH_API_BASE_URL": platform.origin}, stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=open(os.path.join(logdir, "program.log"), "a"))
        self.results = queue.Queue()
        self.lines = []
        self.commands = 0
        self.command_names = {}
        self.first = threading.Event()
        threading.Thread(target=self._read, daemon=True).start()
        if not self.first.wait(START_TIMEOUT_S):
            raise SystemExit("bench: the program's page sent no command")

    def _read(self):
        for raw in self.proc.stdout:
            line = raw.decode("utf-8", "replace").rstrip("\n")
            if line.startswith("FIRST_COMMAND"):
                self.first.set()
            elif line.startswith("COMMAND "):
                name = line.split("command=", 1)[-1]
                self.command_names[name] = self.command_names.get(name, 0) + 1
                self.commands += 1
            elif line.startswith("RESULT "):
                self.results.put((True, json.loads(line[7:])))
            elif line.startswith("ERROR "):
                self.results.put((False, line[6:]))
        self.results.put((False, "the program ended"))

    def js(self, expression, timeout=None):
        """The value of one expression in the page (made into JSON by the program)."""
        script = "(() => { " + expression + " })()"
        self.proc.stdin.write((script.replace("\n", " ") + "\n").encode())
        self.proc.stdin.flush()
        timeout = timeout or self.patience
        try:
            ok, value = self.results.get(timeout=timeout)
        except queue.Empty:
            raise SystemExit(f"bench: the page did not answer a script within {timeout} s") from None
        if not ok:
            raise RuntimeError(value)
        return value

    def wait(self, what, expression, timeout=None):
        timeout = timeout or self.patience
        deadline = time.monotonic() + timeout
        while True:
            try:
                if self.js(expression):
                    return
            except RuntimeError:
                pass
            if time.monotonic() > deadline:
                raise SystemExit(f"bench: {what}: not within {timeout} s")
            time.sleep(0.2)

    def sign_in(self, login, password):
        """Signs in, unless the stored session of an earlier run already did."""
        self.wait("the login form or the shell", "return !!document.querySelector("
                  "'[data-testid=login-submit], [data-testid=sidebar]');")
        if not self.js("return !!document.querySelector('[data-testid=sidebar]');"):
            self.js(f"""
            const put = (el, v) => {{
              Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(el, v);
              el.dispatchEvent(new Event('input', {{bubbles: true}}));
            }};
            put(document.querySelector('#login'), {json.dumps(login)});
            put(document.querySelector('#password'), {json.dumps(password)});
            return true;""")
            self.js("document.querySelector('[data-testid=login-submit]').click(); return true;")
        self.wait("the signed-in shell", "return !!document.querySelector('[data-testid=sidebar]');")
        self.wait("the live stream", "const e = document.querySelector('[data-testid=sse-status]');"
                  f" return !!e && e.textContent.includes({json.dumps(TEXT_CONNECTED)});")

    def show(self, screen):
        selector = f"[data-testid=nav-{screen}]"
        # Clicked once the entry is out of the hand's pause (aria-disabled: a click made without a
        # pointer there would start the pause again), and again while the screen has not come.
        # The pointer stays where it was: nothing hovers.
        self.wait(f"the {screen} screen",
                  f"const entry = document.querySelector('{selector}');"
                  " if (!entry) return false;"
                  " if (entry.getAttribute('aria-current') === 'page') return true;"
                  f" if (!{paused('entry')}) entry.click();"
                  " return false;")

    def stop(self):
        stop_group(self.proc)
