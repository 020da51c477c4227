#!/usr/bin/env bash
# Runs a command inside a private session bus with a mock notification server of its own
# (python3-dbusmock's notification_daemon template), so tests of desktop notifications never
# show anything on the developer's desktop. The command learns the server's process id from
# TAVRENA_NOTIFY_SERVER_PID (to take the server away); desktop preferences live in memory.
set -euo pipefail
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_RUNTIME_DIR="$tmp/run" HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data"
export GSETTINGS_BACKEND=memory NOTIFY_SERVER_LOG="$tmp/server.log"
mkdir -p "$XDG_RUNTIME_DIR" "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY
# The interpreter that has the dbusmock module (Debian's python3-dbusmock).
python=python3
for candidate in /usr/bin/python3 python3; do
  if command -v "$candidate" >/dev/null 2>&1 && "$candidate" -c 'import dbusmock' 2>/dev/null; then
    python=$candidate
    break
  fi
done
export TAVRENA_MOCK_PYTHON=$python
exec dbus-run-session -- bash -c '
  "$TAVRENA_MOCK_PYTHON" -m dbusmock --template notification_daemon >"$NOTIFY_SERVER_LOG" 2>&1 &
  export TAVRENA_NOTIFY_SERVER_PID=$!
  if ! gdbus wait --session --timeout 30 org.freedesktop.Notifications; then
    echo "the mock notification server did not start:" >&2
    cat "$NOTIFY_SERVER_LOG" >&2
    kill "$TAVRENA_NOTIFY_SERVER_PID" 2>/dev/null || true
    exit 1
  fi
  rc=0
  "$@" || rc=$?
  kill "$TAVRENA_NOTIFY_SERVER_PID" 2>/dev/null || true
  wait "$TAVRENA_NOTIFY_SERVER_PID" 2>/dev/null || true
  exit "$rc"' bash "$@"
