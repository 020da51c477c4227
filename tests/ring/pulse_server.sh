#!/usr/bin/env bash
# The tests' private PulseAudio server, the one place that says which program it is and what it
# runs with.
#
#   pulse_server.sh FOLDER   runs it in the foreground with FOLDER as its home and runtime
#                            folder, one null sink and its socket at FOLDER/native; exits 77
#                            when there is no pulseaudio to run
#   pulse_server.sh --check  checks that the server and each of its modules find every library
#                            they need among their own unpacked files and the machine's libraries,
#                            never in the machine's own pulseaudio
#
# The program is the pulseaudio that scripts/setup --tests unpacked from Debian's package into
# build/test-servers (never installed), else the machine's on PATH. The unpacked modules name the
# system's folders in their RUNPATH (/usr/lib/pulse-<version>/modules for their helper libraries),
# so the unpacked folders come first on the loader's path: a machine with pulseaudio installed
# runs the very same files as one without.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
unpacked=$(cd "$here/../.." && pwd)/build/test-servers/pulseaudio/root

env_args=()
dl_args=()
if [[ -x $unpacked/usr/bin/pulseaudio ]]; then
  program=$unpacked/usr/bin/pulseaudio
  modules=""
  for dir in "$unpacked"/usr/lib/pulse-*/modules; do [[ -d $dir ]] && modules=$dir; done
  libraries=""
  for dir in "$unpacked"/usr/lib/*/pulseaudio "$unpacked"/usr/lib/pulseaudio; do [[ -d $dir ]] && libraries=$dir; done
  if [[ -z $modules || -z $libraries ]]; then
    echo "pulse_server: the unpacked pulseaudio in $unpacked lacks its modules or libraries folder" >&2
    exit 1
  fi
  env_args=("LD_LIBRARY_PATH=$modules:$libraries")
  dl_args=("--dl-search-path=$modules")
elif program=$(command -v pulseaudio); then
  unpacked=""
else
  echo "pulse_server: there is no pulseaudio (scripts/setup --tests unpacks Debian's into build/test-servers)" >&2
  exit 77
fi

if [[ ${1:-} == --check ]]; then
  if [[ -z $unpacked ]]; then
    echo "pulse_server: no unpacked pulseaudio to check (the machine's own is on PATH)" >&2
    exit 1
  fi
  envs=()
  for e in "${env_args[@]}"; do envs+=(--env "$e"); done
  exec python3 "$here/../support/check_server_files.py" --root "$unpacked" --package pulseaudio "${envs[@]}" \
    "$program" "$modules" "$libraries"
fi

folder=${1:?usage: pulse_server.sh FOLDER | --check}
exec env -i HOME="$folder" XDG_RUNTIME_DIR="$folder" XDG_CONFIG_HOME="$folder/config" PATH="$PATH" "${env_args[@]}" \
  "$program" -n --daemonize=no --use-pid-file=false --system=false --exit-idle-time=30 --disallow-exit=false \
  --log-target=stderr --log-level=error --load=module-null-sink \
  "--load=module-native-protocol-unix auth-anonymous=1 socket=$folder/native" "${dl_args[@]}"
