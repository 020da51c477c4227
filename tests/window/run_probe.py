#!/usr/bin/env python3
"""Real-window tests of the client under a private Xvfb.

  run_probe.py probe --probe BIN --out DIR
      Runs the program with the page probe attached, checks what the page could and could
      not do, and keeps a screenshot of the window in DIR/window-probe.png.

  run_probe.py second_start --program BIN --out DIR
      Starts the real program, then starts it a second time: the second copy must hand over
      to the first and leave quietly while the first keeps running. Screenshot in
      DIR/window-second-start.png.

  run_probe.py second_start_forward --program BIN --out DIR
      Starts the real program, gives the focus to another window and takes the program's
      window off the screen (as minimising does; there is no window manager here), then starts
      the program again: the second copy leaves, and the first window is back on screen with
      the focus. Screenshot in DIR/window-second-start-forward.png.

Each run has a private desktop of its own (tests/support/desktop.py: an X server found with
-displayfd, a D-Bus session bus, temporary XDG folders), so tests can run side by side and
leave nothing behind.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from desktop import (MIN_COLOURS, MIN_STDDEV, Desktop, DesktopError, LineReader,  # noqa: E402
                     image_figures, screenshot_when_drawn, stop_group, wait_until)

PROBE_TIMEOUT_S = 60
# Long enough for a page that is slow to draw on a busy machine; the screenshot comes sooner.
HOLD_MS = 6000
STARTED_TIMEOUT_S = 60
SECOND_START_TIMEOUT_S = 10
STARTED_LINE = "Tavrena Restaurant 0.2.7 started"
VERSION = "0.2.7"


def log(msg):
    print(msg, flush=True)


class Checks:
    """Collects named checks; every failed one is reported by name."""

    def __init__(self, subject):
        self.subject = subject
        self.passed = 0
        self.failed = []

    def check(self, name, ok, detail=""):
        if ok:
            self.passed += 1
            log(f"  ok   {name}")
        else:
            self.failed.append(name)
            log(f"  FAIL {name}" + (f": {detail}" if detail else ""))

    def finish(self):
        log(f"{self.subject}: {self.passed} checks passed, {len(self.failed)} failed")
        if self.failed:
            for name in self.failed:
                log(f"{self.subject}: check failed: {name}")
            return 1
        return 0


def window_desktop():
    """Xvfb, a session bus and temporary XDG folders for one test."""
    return Desktop(drop_env=("TAVRENA_PROBE_HOLD_MS",))


def screenshot_when_painted(checks, desk, shot):
    """Takes the screenshot once the page has been drawn (or at the time-out), then checks it."""
    try:
        screenshot_when_drawn(desk, shot)
    except (subprocess.CalledProcessError, subprocess.TimeoutExpired) as err:
        checks.check("screenshot taken", False, str(err))
    check_screenshot(checks, shot)


def check_screenshot(checks, path):
    log(f"screenshot: {path}")
    if not os.path.isfile(path):
        checks.check("screenshot taken", False, f"{path} does not exist")
        return
    colours, stddev = image_figures(path)
    checks.check("screenshot is not blank (unique colours)", colours > MIN_COLOURS,
                 f"{colours} colours, expected more than {MIN_COLOURS}")
    checks.check("screenshot is not blank (standard deviation)", stddev > MIN_STDDEV,
                 f"standard deviation {stddev:.4f}, expected more than {MIN_STDDEV}")


def probe_checks(checks, probe):
    def eq(name, key, expected):
        actual = probe.get(key, "<missing>")
        checks.check(f"{name} == {expected!r}", actual == expected, f"got {actual!r}")

    def is_text(name, key):
        actual = probe.get(key, "<missing>")
        checks.check(f"{name} is a plain-text refusal", isinstance(actual, str) and actual != "<missing>",
                     f"got {actual!r}")

    if "probeError" in probe:
        checks.check("probe script ran", False, probe["probeError"])
    # Three test sounds that fare alike (none can play without a sound server): one word to the page.
    sounds, words, last = probe.get("testSounds"), probe.get("soundWords"), probe.get("soundOutput")
    checks.check("three test sounds answered alike", isinstance(sounds, list) and len(sounds) == 3
                 and len(set(map(str, sounds))) == 1, f"got {sounds!r}")
    checks.check("the page heard one alert:sound for three attempts alike",
                 isinstance(words, list) and len(words) == 1, f"got {words!r}")
    checks.check("sound_output answers the word the page heard", bool(words) and last == words[-1]
                 and isinstance(sounds, list) and bool(sounds) and last.get("audible") == sounds[0],
                 f"got {last!r}, heard {words!r}")
    eq("appInfoState", "appInfoState", "ready")
    eq("shownVersion", "shownVersion", VERSION)

    app_info = probe.get("appInfo")
    if not isinstance(app_info, dict):
        checks.check("appInfo is an object", False, f"got {app_info!r}")
        app_info = {}
    checks.check(f"appInfo.version == {VERSION!r}", app_info.get("version") == VERSION,
                 f"got {app_info.get('version')!r}")
    keys = list(app_info.keys())
    expected_keys = ["version", "apiBaseUrl", "updaterEnabled", "debug"]
    checks.check("appInfo keys are version, apiBaseUrl, updaterEnabled, debug in that order",
                 keys == expected_keys, f"got {keys}")
    api = app_info.get("apiBaseUrl")
    checks.check("appInfo.apiBaseUrl has no trailing '/'", isinstance(api, str) and not api.endswith("/"),
                 f"got {api!r}")

    policy = probe.get("policy", "")
    bundle_hash = probe.get("bundleHash")
    prefix = "default-src 'self'; script-src 'self' 'sha256-"
    checks.check("policy starts with the script-src of the bundle", isinstance(policy, str)
                 and policy.startswith(prefix), f"got {policy!r}")
    checks.check("policy contains bundleHash", isinstance(bundle_hash, str) and bool(bundle_hash)
                 and bundle_hash in policy, f"bundleHash {bundle_hash!r} not in {policy!r}")

    # Every script the build carries loads in the page under its policy (the screens' files by import()).
    assets, read = probe.get("scriptAssets"), probe.get("scriptsRead")
    checks.check("the build carries the bundle and the screens' files", isinstance(assets, list) and len(assets) > 1,
                 f"got {assets!r}")
    checks.check("every script the build carries loads in the page", isinstance(read, list) and read == assets,
                 f"got {read!r}")
    eq("outsideFetch", "outsideFetch", "blocked")
    eq("inlineScriptRan", "inlineScriptRan", False)
    violations = probe.get("violations")
    checks.check("'connect-src' in violations", isinstance(violations, list) and "connect-src" in violations,
                 f"got {violations!r}")

    uri = probe.get("uriAfterNavigation")
    checks.check("uriAfterNavigation starts with 'tavrena://localhost/'",
                 isinstance(uri, str) and uri.startswith("tavrena://localhost/"), f"got {uri!r}")
    refused = probe.get("refusedNavigations")
    checks.check("refusedNavigations >= 1", isinstance(refused, int) and refused >= 1, f"got {refused!r}")

    is_text("unknownCommand", "unknownCommand")
    is_text("caseDiffers", "caseDiffers")
    is_text("missingArgument", "missingArgument")
    is_text("wrongType", "wrongType")

    # Hostile messages: each refused with the shell's own text, none answered, nothing crashed.
    def refused_with(name, key, text):
        actual = probe.get(key, "<missing>")
        reply = actual.get("answer") if isinstance(actual, dict) else None
        checks.check(f"{name} refused: {text!r}", isinstance(reply, str) and text in reply, f"got {actual!r}")

    refused_with("a 100,000-deep message", "deepMessage", "malformed command call")
    refused_with("a message with a NUL byte and text after it", "nulMessage", "malformed command call")
    refused_with("a message that did not come through the main frame's bridge", "unsignedMessage", "main frame")
    refused_with("a message over 16 MiB", "oversizedMessage", "too large")
    is_text("deep arguments through the bridge", "deepArgumentsThroughBridge")
    sub = probe.get("subframeMessage", "<missing>")
    sub_reply = sub.get("answer") if isinstance(sub, dict) else None
    checks.check("a subframe's message is refused (or it has no handler)",
                 sub == "no handler" or (isinstance(sub_reply, str) and "main frame" in sub_reply), f"got {sub!r}")
    eq("newWindow", "newWindow", "refused")
    eq("pageNavigation", "pageNavigation", "stayed")
    checks.check("notificationPermission is not granted", probe.get("notificationPermission") != "granted",
                 f"got {probe.get('notificationPermission')!r}")
    checks.check("geolocation is denied", str(probe.get("geolocation", "")).startswith("denied"),
                 f"got {probe.get('geolocation')!r}")

    rules = probe.get("cssRules")
    checks.check("cssRules > 0", isinstance(rules, int) and not isinstance(rules, bool) and rules > 0,
                 f"got {rules!r}")
    fonts = probe.get("fontsLoaded")
    checks.check("fontsLoaded contains 'Golos Text'",
                 isinstance(fonts, list) and any("Golos Text" in str(f) for f in fonts), f"got {fonts!r}")
    eq("bodyBackground", "bodyBackground", "rgb(250, 249, 252)")


def run_probe_test(args):
    checks = Checks("window.probe")
    shot = os.path.join(args.out, "window-probe.png")
    if os.path.exists(shot):
        os.remove(shot)
    with window_desktop() as desk:
        log(f"desktop: {desk.describe()}")
        proc = desk.launch([args.probe], {"TAVRENA_PROBE_HOLD_MS": str(HOLD_MS)})
        reader = LineReader(proc.stdout, "probe")
        try:
            line = reader.wait_for(lambda l: l.startswith("PROBE "), PROBE_TIMEOUT_S)
            if line is None:
                code = proc.poll()
                state = f"exited with code {code}" if code is not None else f"no line in {PROBE_TIMEOUT_S} s"
                checks.check("probe printed its PROBE line", False, state)
                log(reader.tail())
                return checks.finish()
            checks.check("probe printed its PROBE line", True)
            # The window stays up for HOLD_MS after the line; the page may still be drawing.
            try:
                screenshot_when_drawn(desk, shot, timeout=HOLD_MS / 1000 - 1.5)
            except (subprocess.CalledProcessError, subprocess.TimeoutExpired) as err:
                checks.check("screenshot taken", False, str(err))
            try:
                code = proc.wait(timeout=PROBE_TIMEOUT_S)
                checks.check("probe exited with code 0", code == 0, f"exit code {code}")
            except subprocess.TimeoutExpired:
                checks.check("probe exited after the hold", False, f"still running {PROBE_TIMEOUT_S} s later")
            try:
                probe = json.loads(line[len("PROBE "):])
            except json.JSONDecodeError as err:
                checks.check("PROBE line is JSON", False, str(err))
                log(reader.tail())
                return checks.finish()
            checks.check("PROBE line is JSON", isinstance(probe, dict), f"got {type(probe).__name__}")
            if isinstance(probe, dict):
                probe_checks(checks, probe)
            check_screenshot(checks, shot)
        finally:
            stop_group(proc)
            reader.thread.join(timeout=5)
        if checks.failed:
            log("probe output:")
            log(reader.tail())
    return checks.finish()


def run_second_start_test(args):
    checks = Checks("window.second_start")
    shot = os.path.join(args.out, "window-second-start.png")
    if os.path.exists(shot):
        os.remove(shot)
    with window_desktop() as desk:
        log(f"desktop: {desk.describe()}")
        first = desk.launch([args.program])
        first_out = LineReader(first.stdout, "first")
        second_out = None
        try:
            started = first_out.wait_for(lambda l: STARTED_LINE in l, STARTED_TIMEOUT_S)
            if started is None:
                code = first.poll()
                state = f"exited with code {code}" if code is not None else f"no line in {STARTED_TIMEOUT_S} s"
                checks.check("first start logged 'started'", False, state)
                log(first_out.tail())
                return checks.finish()
            checks.check("first start logged 'started'", True)

            second = desk.launch([args.program])
            second_out = LineReader(second.stdout, "second")
            try:
                code = second.wait(timeout=SECOND_START_TIMEOUT_S)
                checks.check(f"second start exited within {SECOND_START_TIMEOUT_S} s", True)
                checks.check("second start exited with code 0", code == 0, f"exit code {code}")
            except subprocess.TimeoutExpired:
                checks.check(f"second start exited within {SECOND_START_TIMEOUT_S} s", False, "still running")
                stop_group(second)
            second_out.thread.join(timeout=5)
            started_again = [l for l in second_out.lines if "Tavrena Restaurant" in l and "started" in l]
            checks.check("second start printed no 'started' line", not started_again, f"it printed {started_again!r}")
            # The first copy is asked to come forward; it must still be there.
            time.sleep(1.0)
            checks.check("first start still running", first.poll() is None, f"exit code {first.poll()}")
            # "started" comes before the page has loaded: the screenshot waits for the page to be drawn.
            screenshot_when_painted(checks, desk, shot)
        finally:
            stop_group(first)
            first_out.thread.join(timeout=5)
        if checks.failed:
            log("first start output:")
            log(first_out.tail())
            if second_out is not None:
                log("second start output:")
                log(second_out.tail())
    return checks.finish()


def visible_windows(desk, *selector):
    out = desk.run(["xdotool", "search", "--onlyvisible", *selector])
    return [line for line in out.splitlines() if line.strip()]


def focused_window(desk):
    return desk.run(["xdotool", "getwindowfocus"])


def run_second_start_forward_test(args):
    checks = Checks("window.second_start_forward")
    shot = os.path.join(args.out, "window-second-start-forward.png")
    if os.path.exists(shot):
        os.remove(shot)
    for tool in ("xdotool", "xlogo"):
        if shutil.which(tool) is None:
            raise DesktopError(f"{tool} is not installed (run scripts/setup)")
    with window_desktop() as desk:
        log(f"desktop: {desk.describe()}")
        first = desk.launch([args.program])
        first_out = LineReader(first.stdout, "first")
        other = None
        second_out = None
        try:
            if first_out.wait_for(lambda l: STARTED_LINE in l, STARTED_TIMEOUT_S) is None:
                checks.check("first start logged 'started'", False, f"exit code {first.poll()}")
                log(first_out.tail())
                return checks.finish()
            checks.check("first start logged 'started'", True)
            windows = wait_until(lambda: visible_windows(desk, "--name", "^Tavrena Restaurant$"), STARTED_TIMEOUT_S)
            checks.check("the main window is on screen", bool(windows), "no visible window named Tavrena Restaurant")
            if not windows:
                return checks.finish()
            main_window = windows[0]

            # Another window takes the focus.
            other = desk.launch(["xlogo"])
            logos = wait_until(lambda: visible_windows(desk, "--class", "xlogo"), 30)
            checks.check("another window is on screen", bool(logos))
            if not logos:
                return checks.finish()
            desk.run(["xdotool", "windowfocus", logos[0]])
            moved = wait_until(lambda: focused_window(desk) == logos[0], 30)
            checks.check("the other window has the focus", bool(moved), f"focus on {focused_window(desk)}")

            # The main window leaves the screen, as when it is minimised.
            desk.run(["xdotool", "windowunmap", main_window])
            gone = wait_until(lambda: main_window not in visible_windows(desk, "--name", "^Tavrena Restaurant$"), 30)
            checks.check("the main window left the screen", bool(gone))

            second = desk.launch([args.program])
            second_out = LineReader(second.stdout, "second")
            try:
                code = second.wait(timeout=SECOND_START_TIMEOUT_S)
                checks.check("second start exited with code 0", code == 0, f"exit code {code}")
            except subprocess.TimeoutExpired:
                checks.check(f"second start exited within {SECOND_START_TIMEOUT_S} s", False, "still running")
                stop_group(second)
            second_out.thread.join(timeout=5)

            back = wait_until(lambda: main_window in visible_windows(desk, "--name", "^Tavrena Restaurant$"), 30)
            checks.check("the first window is back on screen", bool(back))
            focused = wait_until(lambda: focused_window(desk) == main_window, 30)
            checks.check("the first window has the focus", bool(focused),
                         f"focus on {focused_window(desk)}, main window {main_window}")
            checks.check("first start still running", first.poll() is None, f"exit code {first.poll()}")
            # The page may still be drawing: the screenshot waits for it.
            screenshot_when_painted(checks, desk, shot)
        finally:
            stop_group(other)
            stop_group(first)
            first_out.thread.join(timeout=5)
        if checks.failed:
            log("first start output:")
            log(first_out.tail())
            if second_out is not None:
                log("second start output:")
                log(second_out.tail())
    return checks.finish()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="test", required=True)
    p = sub.add_parser("probe")
    p.add_argument("--probe", required=True)
    p.add_argument("--out", required=True)
    s = sub.add_parser("second_start")
    s.add_argument("--program", required=True)
    s.add_argument("--out", required=True)
    f = sub.add_parser("second_start_forward")
    f.add_argument("--program", required=True)
    f.add_argument("--out", required=True)
    args = parser.parse_args()
    binary = args.probe if args.test == "probe" else args.program
    if not os.access(binary, os.X_OK):
        log(f"window test could not run: {binary} is not built")
        return 1
    try:
        if args.test == "probe":
            return run_probe_test(args)
        if args.test == "second_start_forward":
            return run_second_start_forward_test(args)
        return run_second_start_test(args)
    except DesktopError as err:
        log(f"window test could not run: {err}")
        return 1


if __name__ == "__main__":
    sys.exit(main())
