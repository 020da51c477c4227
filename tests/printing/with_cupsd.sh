#!/usr/bin/env bash
# with_cupsd.sh COMMAND...: runs a command beside a private CUPS server of its own: configuration,
# spool, logs and a Unix socket in a temporary folder, CUPS_SERVER pointing at that socket, so
# tests never touch the machine's printers. The queues (PPD queues whose output is a PDF file under
# $TAVRENA_CUPS_OUT/<queue>.pdf):
#   Kitchen      80 mm roll (any length) and A4, the default
#   Bar58        58 mm roll (any length)
#   Office-PDF   landscape A4 only; its name contains "pdf"
#   aux          80 mm roll; a lower-case name
#   Paused       80 mm roll, disabled
#   Rejecting    80 mm roll, refusing jobs
# The command learns the folder from TAVRENA_CUPS_DIR and the output folder from TAVRENA_CUPS_OUT,
# and the unpacked server from TAVRENA_CUPS_UNPACKED (empty when the machine's cupsd runs).
# For a closer look: TAVRENA_CUPS_LOG_LEVEL=debug, and TAVRENA_CUPS_KEEP=1 keeps the folder.
# with_cupsd.sh --check: checks that the server runs on its own unpacked files and the machine's
# libraries and filters, never on the machine's own print server (check_server_files.py).
set -euo pipefail

# The cupsd that scripts/setup --tests unpacked from Debian's package into build/test-servers
# (never installed: the machine runs no print server for the tests), else the machine's.
unpacked=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build/test-servers/cups-daemon/root
if [[ -x $unpacked/usr/sbin/cupsd ]]; then
  cupsd_bin=$unpacked/usr/sbin/cupsd
elif command -v cupsd >/dev/null 2>&1 || [[ -x /usr/sbin/cupsd ]]; then
  cupsd_bin=$(command -v cupsd || echo /usr/sbin/cupsd)
  unpacked=""
else
  echo "with_cupsd: there is no cupsd (scripts/setup --tests unpacks Debian's cups-daemon into build/test-servers)" >&2
  exit 1
fi
lpadmin_bin=$(command -v lpadmin || echo /usr/sbin/lpadmin)
cupsdisable_bin=$(command -v cupsdisable || echo /usr/sbin/cupsdisable)
cupsreject_bin=$(command -v cupsreject || echo /usr/sbin/cupsreject)

tmp=$(mktemp -d /tmp/tavrena-cups.XXXXXX)
chmod 755 "$tmp"
cupsd_pid=
cleanup() {
  if [[ -n $cupsd_pid ]]; then
    kill "$cupsd_pid" 2>/dev/null || true
    wait "$cupsd_pid" 2>/dev/null || true
  fi
  if [[ -n ${TAVRENA_CUPS_KEEP:-} ]]; then
    echo "with_cupsd: kept $tmp" >&2
  else
    rm -rf "$tmp"
  fi
}
trap cleanup EXIT

mkdir -p "$tmp"/{conf/ppd,spool/tmp,cache,state/certs,log,out,ppd}
# Filters run as the server's user: the output folder is writable by anyone.
chmod 1777 "$tmp/out" "$tmp/spool/tmp"
chmod 755 "$tmp/spool"
if [[ $(id -u) -eq 0 ]]; then
  user=lp group=lp system_group=root
  chown -R lp:lp "$tmp/spool" "$tmp/cache" "$tmp/state"
else
  user=$(id -un) group=$(id -gn) system_group=$(id -gn)
fi

cat >"$tmp/conf/cupsd.conf" <<CONF
Listen $tmp/cups.sock
Browsing No
WebInterface No
LogLevel ${TAVRENA_CUPS_LOG_LEVEL:-warn}
MaxJobs 0
PreserveJobHistory Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF

# An unpacked cupsd finds its own helpers and data beside the filters, backends and conversions
# the machine's packages put under /usr/lib/cups and /usr/share/cups: both are joined by links.
# The machine's own print server (cups-daemon, and cups with the server's other helpers) is left
# out, where it is installed: every machine runs the very same server files.
declare -A server_own=()
if [[ -n $unpacked ]]; then
  while IFS= read -r file; do
    [[ -f $file ]] && server_own[$file]=1
  done < <(dpkg-query -L cups-daemon cups 2>/dev/null || true)
fi
# join_folders INTO SOURCE...: INTO gets a folder for each folder of the sources and a link to
# each of their files, the first source's first (so the folders of the machine's own print server
# never come in whole).
join_folders() {
  local into=$1 source entry name
  shift
  mkdir -p "$into"
  for source in "$@"; do
    for entry in "$source"/*; do
      [[ -e $entry ]] || continue
      name=${entry##*/}
      if [[ -d $entry ]]; then
        join_folders "$into/$name" "$entry"
      elif [[ -z ${server_own[$entry]:-} && ! -e $into/$name && ! -L $into/$name ]]; then
        ln -s "$entry" "$into/$name"
      fi
    done
  done
}
server_folders=""
if [[ -n $unpacked ]]; then
  join_folders "$tmp/server-bin" "$unpacked/usr/lib/cups" /usr/lib/cups
  join_folders "$tmp/data" "$unpacked/usr/share/cups" /usr/share/cups
  server_folders="ServerBin $tmp/server-bin
DataDir $tmp/data"
fi

cat >"$tmp/conf/cups-files.conf" <<CONF
ServerRoot $tmp/conf
RequestRoot $tmp/spool
TempDir $tmp/spool/tmp
CacheDir $tmp/cache
StateDir $tmp/state
AccessLog $tmp/log/access_log
ErrorLog $tmp/log/error_log
PageLog $tmp/log/page_log
FileDevice Yes
$server_folders
User $user
Group $group
SystemGroup $system_group
CONF

# ppd FILE NICK MAX_WIDTH_PT SIZE...: a PPD whose output is the PDF itself, with the named
# sizes (NAME:WIDTH_PT:LENGTH_PT) and, as roll printers have, custom sizes up to MAX_WIDTH_PT
# wide (none when 0) and 1500 mm long.
ppd() {
  local file=$1 nick=$2 max_width=$3
  shift 3
  {
    cat <<PPD
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TAVRENA.PPD"
*Manufacturer: "Tavrena"
*Product: "(Test Printer)"
*ModelName: "$nick"
*ShortNickName: "$nick"
*NickName: "$nick"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
PPD
    local first=1 spec name w l
    for spec in "$@"; do
      IFS=: read -r name w l <<<"$spec"
      if ((first)); then echo "*DefaultPageSize: $name"; first=0; fi
      echo "*PageSize $name/$name: \"<</PageSize[$w $l]/ImagingBBox null>>setpagedevice\""
    done
    echo "*CloseUI: *PageSize"
    echo "*OpenUI *PageRegion: PickOne"
    echo "*OrderDependency: 10 AnySetup *PageRegion"
    IFS=: read -r name w l <<<"$1"
    echo "*DefaultPageRegion: $name"
    for spec in "$@"; do
      IFS=: read -r name w l <<<"$spec"
      echo "*PageRegion $name/$name: \"<</PageSize[$w $l]/ImagingBBox null>>setpagedevice\""
    done
    echo "*CloseUI: *PageRegion"
    echo "*DefaultImageableArea: $name"
    IFS=: read -r name w l <<<"$1"
    echo "*DefaultPaperDimension: $name"
    if [[ $max_width != 0 ]]; then
      cat <<PPD
*HWMargins: 0 0 0 0
*VariablePaperSize: True
*MaxMediaWidth: "$max_width"
*MaxMediaHeight: "4251.97"
*CustomPageSize True: "pop pop pop <</PageSize[5 -2 roll]/ImagingBBox null>>setpagedevice"
*ParamCustomPageSize Width: 1 points 72 $max_width
*ParamCustomPageSize Height: 2 points 72 4251.97
*ParamCustomPageSize WidthOffset: 3 points 0 0
*ParamCustomPageSize HeightOffset: 4 points 0 0
*ParamCustomPageSize Orientation: 5 int 0 0
PPD
    fi
    for spec in "$@"; do
      IFS=: read -r name w l <<<"$spec"
      echo "*ImageableArea $name/$name: \"0 0 $w $l\""
      echo "*PaperDimension $name/$name: \"$w $l\""
    done
  } >"$tmp/ppd/$file"
}
# Sizes in points (1 mm = 72/25.4 pt): 80x328 mm, 58x200 mm, A4 210x297 mm.
ppd roll80.ppd "Tavrena Roll 80" 226.77 "Roll80:226.77:929.76" "A4:595.28:841.89"
ppd roll58.ppd "Tavrena Roll 58" 164.41 "Roll58:164.41:566.93"
ppd landscape-a4.ppd "Tavrena Office" 0 "A4Landscape:841.89:595.28"
ppd roll80-only.ppd "Tavrena Roll 80" 226.77 "Roll80:226.77:929.76"

"$cupsd_bin" -f -c "$tmp/conf/cupsd.conf" -s "$tmp/conf/cups-files.conf" >"$tmp/log/cupsd.out" 2>&1 &
cupsd_pid=$!
export CUPS_SERVER=$tmp/cups.sock
for _ in $(seq 1 100); do
  if [[ -S $tmp/cups.sock ]] && lpstat -r 2>/dev/null | grep -q "is running"; then break; fi
  if ! kill -0 "$cupsd_pid" 2>/dev/null; then
    echo "with_cupsd: cupsd ended at start:" >&2
    cat "$tmp/log/cupsd.out" "$tmp/log/error_log" >&2 2>/dev/null || true
    exit 1
  fi
  sleep 0.1
done
if ! lpstat -r 2>/dev/null | grep -q "is running"; then
  echo "with_cupsd: cupsd does not answer" >&2
  exit 1
fi

queue() {
  local name=$1 ppd=$2
  "$lpadmin_bin" -p "$name" -E -v "file://$tmp/out/$name.pdf" -P "$tmp/ppd/$ppd" 2>&1 | grep -v "are deprecated" || true
}
queue Kitchen roll80.ppd
queue Bar58 roll58.ppd
queue Office-PDF landscape-a4.ppd
queue aux roll80-only.ppd
queue Paused roll80-only.ppd
queue Rejecting roll80-only.ppd
"$lpadmin_bin" -d Kitchen
"$cupsdisable_bin" Paused
"$cupsreject_bin" Rejecting

export TAVRENA_CUPS_DIR=$tmp TAVRENA_CUPS_OUT=$tmp/out TAVRENA_CUPS_UNPACKED=$unpacked
rc=0
if [[ ${1:-} == --check ]]; then
  # The server as it runs here: cupsd and every program of its server folder, in this environment.
  if [[ -z $unpacked ]]; then
    echo "with_cupsd: no unpacked cupsd to check (the machine's own runs)" >&2
    exit 1
  fi
  python3 "$(dirname "${BASH_SOURCE[0]}")/../support/check_server_files.py" --root "$unpacked" \
    --package cups-daemon --package cups "$cupsd_bin" "$tmp/server-bin" || rc=$?
else
  "$@" || rc=$?
fi
if ((rc)) && [[ -s $tmp/log/error_log ]]; then
  echo "with_cupsd: the server's error log:" >&2
  tail -n 40 "$tmp/log/error_log" >&2
fi
exit "$rc"
