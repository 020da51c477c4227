#!/usr/bin/env python3
"""Signing in on a desktop without a password keyring: the real credential store (the Secret
Service on a private session bus) against the demo platform, through tavrena-invoke.

  keyring_unavailable_test.py DESKTOP_PY INVOKE PLATFORM

Without a Secret Service provider on the bus (a private bus that activates no service, so no
keyring the machine has installed starts by itself) the login answers the error kind
"keyringUnavailable" and nobody is signed in; the same login on a bus with a keyring signs in."""

import json
import os
import re
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "window"))
from run_probe import Checks  # noqa: E402

desktop, invoke, platform = sys.argv[1:4]
checks = Checks("keyring.unavailable_at_sign_in")
check = checks.check


server = subprocess.Popen([platform, "--demo", "--port", "0"], stdout=subprocess.PIPE, text=True)
try:
    origin, login = None, None
    deadline = time.monotonic() + 60
    for line in server.stdout:
        if m := re.match(r"Tavrena demo platform at (\S+)", line):
            origin = m.group(1)
        if m := re.match(r"manager: login (\S+), password (\S+) ", line):
            login = {"login": m.group(1), "password": m.group(2)}
        if "Ctrl+C" in line or time.monotonic() > deadline:
            break
    check("the demo platform started", bool(origin and login), str((origin, login)))
    if not (origin and login):
        sys.exit(checks.finish())

    # A session bus with the usual rules but no service folders: nothing is started on demand.
    bus_config = tempfile.NamedTemporaryFile("w", suffix=".conf", delete=False)
    bus_config.write("""<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy></busconfig>""")
    bus_config.close()

    def sign_in(keyring):
        script = "login " + json.dumps(login) + "\nget_current_user {}\n"
        tool = [invoke, origin, "--secret-service"]
        if keyring:
            command = [sys.executable, desktop, "with", "--keyring", "--", *tool]
        else:
            command = ["dbus-run-session", f"--config-file={bus_config.name}", "--", *tool]
        out = subprocess.run(command, input=script, capture_output=True, text=True, timeout=120)
        answers = [json.loads(l) for l in out.stdout.splitlines() if l.startswith("{")]
        return [a for a in answers if "event" not in a], out

    answers, out = sign_in(keyring=False)
    first = answers[0] if answers else {}
    check("without a keyring the login answers keyringUnavailable",
          first.get("error", {}).get("kind") == "keyringUnavailable", out.stdout + out.stderr)
    check("and nobody is signed in",
          len(answers) > 1 and answers[1].get("error", {}).get("kind") in ("noSession", "unauthorized"), str(answers[1:]))

    answers, out = sign_in(keyring=True)
    os.unlink(bus_config.name)
    check("with a keyring the same login signs in", bool(answers) and "answer" in answers[0], out.stdout + out.stderr)
    check("and stays signed in", len(answers) > 1 and "answer" in answers[1], str(answers[1:]))
finally:
    server.terminate()
    server.wait(timeout=30)
sys.exit(checks.finish())
