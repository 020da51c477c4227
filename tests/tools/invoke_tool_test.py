#!/usr/bin/env python3
"""tavrena-invoke reads arguments as the window reads a page's message, runs "&" lines without
waiting for them (their answers carry the line number) and waits on "sleep" lines."""
import json
import subprocess
import sys
import time

tool = sys.argv[1]
deep = '{"a":' + '[' * 65 + ']' * 65 + '}'
script = "\n".join([
    "app_info {}",                       # 1: answered
    "app_info " + deep,                  # 2: nesting past the reader's limit
    'app_info {"a":1}\x00junk',          # 3: a NUL byte and text after it
    "app_info [1]",                      # 4: arguments that are not an object count as none
    "& get_current_user {}",             # 5: started, not waited for
    "& get_current_user",                # 6: no arguments at all
    "sleep 300",                         # 7
    "app_info {}",                       # 8
]) + "\n"
started = time.monotonic()
out = subprocess.run([tool, "https://127.0.0.1:1"], input=script.encode(), capture_output=True, timeout=60)
took = time.monotonic() - started
lines = [json.loads(l) for l in out.stdout.decode().splitlines() if l.strip()]
answers = [l for l in lines if "event" not in l]
failures = []


def check(what, ok, got):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)
        print("     got: " + repr(got))


check("the tool ended with 0", out.returncode == 0, out.returncode)
check("seven answers", len(answers) == 7, answers)
plain = [a for a in answers if "line" not in a]
raced = [a for a in answers if "line" in a]
check("the first call is answered", plain and "answer" in plain[0], plain[:1])
check("nesting past 64 levels is refused as the window refuses it",
      len(plain) > 1 and plain[1].get("refusal") == "malformed command call", plain[1:2])
check("a NUL byte is refused, not cut off", len(plain) > 2 and plain[2].get("refusal") == "malformed command call",
      plain[2:3])
check("arguments that are not an object count as none", len(plain) > 3 and "answer" in plain[3], plain[3:4])
check("the two '&' lines answer with their line numbers", sorted(a["line"] for a in raced) == [5, 6], raced)
check("the '&' answers are errors of the command, not refusals", all("error" in a for a in raced), raced)
check("sleep waited", took >= 0.3, took)
sys.exit(1 if failures else 0)
