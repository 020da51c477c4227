#!/usr/bin/env python3
"""The private desktop of scripts/run has the user folders of a desktop session, and a report
exported there lands in its Downloads folder.

  run_desktop_export_test.py --invoke BIN --platform BIN

Sets up the desktop as scripts/run does (tests/support/desktop.py, its folders kept in one place
between starts), runs the demo platform (tavrena-platform --demo) and, through the headless tool
(tavrena-invoke, whose Downloads folder is the desktop's own, as the window's is), signs in as the
demo manager and exports today's report twice. Then takes the Downloads folder away and shows
that the next start of the desktop names the home folder instead, as a desktop session does.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from desktop import Desktop, LineReader, stop_group  # noqa: E402

START_TIMEOUT_S = 60
INVOKE_TIMEOUT_S = 120
USER_FOLDERS = ("DESKTOP", "DOCUMENTS", "DOWNLOAD", "MUSIC", "PICTURES", "PUBLICSHARE", "TEMPLATES", "VIDEOS")

failures = []


def check(what, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + what + (f": {detail}" if detail and not ok else ""), flush=True)
    if not ok:
        failures.append(what)


def start_demo_platform(binary, env):
    """The demo platform on a free port; (process, its reader, its origin)."""
    proc = subprocess.Popen([binary, "--demo", "--port", "0", "--quiet"], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, env=env, start_new_session=True)
    out = LineReader(proc.stdout, "platform")
    if out.wait_for(lambda line: "Ctrl+C" in line, START_TIMEOUT_S) is None:
        stop_group(proc)
        raise SystemExit(f"the demo platform did not start:\n{out.tail()}")
    line = out.wait_for(lambda line: line.startswith("Tavrena demo platform at "), 1)
    return proc, out, line.rsplit(" ", 1)[1]


def invoke(desk, binary, origin, lines):
    """The tool's answers to the lines, in order (events left out)."""
    out = subprocess.run([binary, origin], input="\n".join(lines) + "\n", env=desk.env, capture_output=True,
                         text=True, timeout=INVOKE_TIMEOUT_S)
    answers = [json.loads(line) for line in out.stdout.splitlines() if line.strip()]
    return [a for a in answers if "event" not in a], out.stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--invoke", required=True)
    parser.add_argument("--platform", required=True)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="tavrena-run-desktop-") as kept:
        # As scripts/run keeps its desktop's folders under build/run/.
        with Desktop(screen=None, folders=kept) as desk:
            home = Path(desk.dirs["home"])
            named = {key: desk.user_dir(key) for key in USER_FOLDERS}
            for key, path in named.items():
                check(f"the desktop names a {key} folder of its own", path != str(home) and Path(path).is_dir(), path)
            downloads = Path(named["DOWNLOAD"])
            check("the Downloads folder is in the home folder", downloads.parent == home, str(downloads))

            platform, platform_out, origin = start_demo_platform(args.platform, desk.env)
            try:
                answers, errors = invoke(desk, args.invoke, origin, [
                    'login {"login":"menejer","password":"demo1234"}',
                    'report_export {"query":{"preset":"today"}}',
                    'report_export {"query":{"preset":"today"}}',
                ])
            finally:
                stop_group(platform)
            check("three answers", len(answers) == 3, f"{answers}\n{errors}")
            check("the manager signed in", answers[:1] and "answer" in answers[0], answers[:1])
            saved = [a.get("answer", {}).get("fileName") for a in answers[1:3]]
            check("both exports were saved", all(saved) and len(saved) == 2, f"{answers[1:]}\n{errors}")
            if all(saved) and len(saved) == 2:
                check("the second did not write over the first", saved[0] != saved[1], saved)
                check("they are in the Downloads folder", sorted(os.listdir(downloads)) == sorted(saved),
                      sorted(os.listdir(downloads)))
                for name in saved:
                    path = downloads / name
                    check(f"{name} is a workbook", path.is_file() and path.read_bytes()[:4] == b"PK\x03\x04")
            for name in os.listdir(downloads):
                os.remove(downloads / name)
            downloads.rmdir()

        # The next start keeps what is there and, as at a desktop login, names the home folder
        # for a user folder that was taken away.
        with Desktop(screen=None, folders=kept) as desk:
            check("a kept folder stays named", desk.user_dir("DOCUMENTS") == named["DOCUMENTS"],
                  desk.user_dir("DOCUMENTS"))
            check("a folder taken away is named the home folder",
                  desk.user_dir("DOWNLOAD").rstrip("/") == desk.dirs["home"], desk.user_dir("DOWNLOAD"))
            check("and is not made again", not downloads.exists())

    print(f"run desktop export: {len(failures)} check(s) failed" if failures else "run desktop export: all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
