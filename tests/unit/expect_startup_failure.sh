#!/bin/sh
# Runs a build of the program without a display and checks that start-up fails the way a
# bad compiled-in setting must: exit code 2, nothing on standard output, and exactly one
# line on standard error.
#   expect_startup_failure.sh <program> <expected standard error line>
set -u
if [ $# -ne 2 ]; then
  echo "usage: $0 <program> <expected stderr line>" >&2
  exit 64
fi
program=$1
expected=$2
work=$(mktemp -d) || exit 70
trap 'rm -rf "$work"' EXIT INT TERM
printf '%s\n' "$expected" >"$work/expected"

# No display, and a home of its own so nothing of the user's is touched should start-up go on.
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
  XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work/run" \
  "$program" >"$work/stdout" 2>"$work/stderr" </dev/null
code=$?

status=0
if [ "$code" -ne 2 ]; then
  echo "exit code: expected 2, got $code" >&2
  status=1
fi
if ! cmp -s "$work/expected" "$work/stderr"; then
  echo "standard error differs; expected:" >&2
  od -c "$work/expected" >&2
  echo "got:" >&2
  od -c "$work/stderr" >&2
  status=1
fi
if [ -s "$work/stdout" ]; then
  echo "standard output should be empty, got:" >&2
  cat "$work/stdout" >&2
  status=1
fi
# It stopped before creating anything: no log folder, no configuration, no lock.
created=$(cd "$work" && find . -mindepth 1 ! -name expected ! -name stdout ! -name stderr)
if [ -n "$created" ]; then
  echo "start-up created files although it failed:" >&2
  echo "$created" >&2
  status=1
fi
exit $status
