"""Children of the real-window tests: reading their output line by line, and ending them."""

import os
import signal
import subprocess
import threading
import time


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
