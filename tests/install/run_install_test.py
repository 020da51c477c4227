#!/usr/bin/env python3
"""The program installed as a desktop application, started the way a desktop starts it.

  run_install_test.py per_user --source DIR --build DIR --version V --out DIR
      scripts/install --build DIR into a fresh home (a path with a space in it): the program in
      ~/.local/bin, the desktop entry, the icon in every size and the metainfo in the XDG data
      folder, each valid. The desktop finds the entry by the application identifier and starts
      the program through it; the window's class is the entry's StartupWMClass. An install over a
      newer copy (one that updated itself) is refused without --force. A second install while the
      program runs replaces it and says so; --uninstall, while it runs, says so too, removes
      exactly what the install put there and keeps the configuration and the log. Screenshot in
      DIR/install-per-user.png.

  run_install_test.py package --build DIR --version V --out DIR
      The Debian package of the build (CPack): its name, fields, dependencies (one for each
      library the program links), its files and lintian's verdict where lintian is installed (no
      warning; for an optimised build, no hardening tag either);
      unpacked into a throw-away root, its entry and metainfo are valid and its program starts
      there, found through its desktop entry, with the entry's window class. Screenshot in
      DIR/install-package.png.
"""

import argparse
import configparser
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "window"))
from desktop import (Desktop, DesktopError, dbusmock_python, processes_running,  # noqa: E402
                     stop_processes, wait_until)
from run_probe import Checks, log, screenshot_when_painted, visible_windows  # noqa: E402

APP_ID = "uz.tavrena.restaurant"
ENTRY = APP_ID + ".desktop"
PROGRAM = "Tavrena-Restaurant"
ICON_SIZES = (32, 48, 64, 128, 256)
START_TIMEOUT_S = 90

# What a desktop does with an application's entry: looks it up by id in the XDG data folders
# (prints the entry's file and the program its Exec line names) and starts the application
# through it. Exit 3: no such entry (or its program is not there); 4: the launch failed.
DESKTOP_LAUNCH = """
import sys
import gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib
try:
    info = Gio.DesktopAppInfo.new(sys.argv[1])
except TypeError:
    info = None
if info is None:
    sys.exit(3)
print(info.get_filename())
print(GLib.shell_parse_argv(info.get_commandline())[1][0], flush=True)
sys.exit(0 if info.launch([], None) else 4)
"""


def read_entry(path):
    entry = configparser.ConfigParser(interpolation=None, strict=True)
    entry.optionxform = str
    entry.read(path, encoding="utf-8")
    return entry["Desktop Entry"]


def validate_entry(checks, path):
    """The entry as Debian 12's desktop-file-validate (0.26) reads it: nothing to complain of."""
    out = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True, timeout=60)
    complaints = [line for line in (out.stdout + out.stderr).splitlines() if line.strip()]
    checks.check("desktop-file-validate finds nothing wrong with the entry", out.returncode == 0 and not complaints,
                 "\n".join(complaints))


def validate_metainfo(checks, path):
    out = subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic", path], capture_output=True,
                         text=True, timeout=120)
    checks.check("appstreamcli validate passes the metainfo", out.returncode == 0, out.stdout + out.stderr)


def check_entry_fields(checks, entry):
    expected = {
        "Type": "Application",
        "Name": "Tavrena Restaurant",
        "Icon": APP_ID,
        "StartupWMClass": APP_ID,
        "Version": "1.4",
        "Terminal": "false",
    }
    for key, value in expected.items():
        checks.check(f"the entry's {key} is {value!r}", entry.get(key) == value, f"got {entry.get(key)!r}")
    checks.check("the entry has categories", bool(entry.get("Categories", "").strip(";")))


def check_icons(checks, icon_root):
    for size in ICON_SIZES:
        icon = os.path.join(icon_root, f"{size}x{size}", "apps", APP_ID + ".png")
        if not os.path.isfile(icon):
            checks.check(f"the {size} px icon is there", False, icon)
            continue
        out = subprocess.run(["identify", "-format", "%m %w %h", icon], capture_output=True, text=True, timeout=60)
        checks.check(f"the {size} px icon is a {size}x{size} PNG", out.stdout.strip() == f"PNG {size} {size}",
                     f"identify says {out.stdout.strip()!r}")


def window_class(desk, window):
    out = desk.run(["xprop", "-id", window, "WM_CLASS"])
    return re.findall(r'"([^"]*)"', out)


def program_windows(desk):
    """The X windows whose program name (the first part of WM_CLASS) is the identifier."""
    out = desk.run(["xdotool", "search", "--classname", "^" + re.escape(APP_ID) + "$"])
    return [line for line in out.splitlines() if line.strip()]


def program_started(checks, desk, program, version, output, entry, shot):
    """Waits for the program to start and draw its window; checks the window's class against
    the entry. Answers the program's processes."""
    started = f"Tavrena Restaurant {version} started"

    def said_started():
        try:
            with open(output, encoding="utf-8", errors="replace") as f:
                return started in f.read()
        except FileNotFoundError:
            return False

    checks.check(f"the program says {started!r}", bool(wait_until(said_started, START_TIMEOUT_S)))
    pids = processes_running(program)
    checks.check("the installed program file is what runs", len(pids) == 1, f"processes {pids}")
    windows = wait_until(lambda: visible_windows(desk, "--name", "^Tavrena Restaurant$"), START_TIMEOUT_S)
    checks.check("its window is on screen", bool(windows))
    if windows:
        wanted = entry.get("StartupWMClass")
        # Every window of the program, the hidden one GTK keeps for the whole program included.
        classes = [window_class(desk, w) for w in program_windows(desk)]
        checks.check("the class (name and class) of its every window is the entry's StartupWMClass",
                     windows[0] in program_windows(desk) and all(c == [wanted, wanted] for c in classes),
                     f"WM_CLASS {classes}, StartupWMClass {wanted!r}")
    screenshot_when_painted(checks, desk, shot)
    return pids


def launch_through_entry(checks, desk, output, entry_path, program):
    """Starts the application as a desktop does, through the entry it finds by the application
    identifier (the program's output goes to the file output); that entry must be the one at
    entry_path and its Exec line must name the program."""
    argv = [dbusmock_python(), "-c", DESKTOP_LAUNCH, ENTRY]
    with open(output, "w") as out:
        code = desk.launch(argv, stdout=out, stderr=subprocess.STDOUT).wait(timeout=60)
    with open(output, encoding="utf-8", errors="replace") as f:
        found, executable = (f.readline().rstrip("\n") for _ in range(2))
    checks.check("the desktop finds the entry by the application identifier and starts it", code == 0,
                 {3: "no entry found", 4: "the launch failed"}.get(code, f"exit code {code}"))
    checks.check("the entry found is the installed one", found == entry_path, f"found {found!r}")
    checks.check("its Exec line names the installed program", executable == program, f"names {executable!r}")


def listing(root):
    """Every file and folder under root, relative."""
    found = set()
    for base, dirs, files in os.walk(root):
        for name in dirs + files:
            found.add(os.path.relpath(os.path.join(base, name), root))
    return found


# ---- per-user install -------------------------------------------------------------------------

def run_per_user(args):
    checks = Checks("install.per_user")
    install = os.path.join(args.source, "scripts", "install")
    shot = os.path.join(args.out, "install-per-user.png")
    # A home whose path has a space: the desktop entry must still start the program.
    base = tempfile.mkdtemp(prefix="tavrena install ")
    running = []
    try:
        with Desktop(folders=base) as desk:
            log(f"desktop: {desk.describe()}")
            home, data = desk.dirs["home"], desk.dirs["data"]
            program = os.path.join(home, ".local", "bin", PROGRAM)
            entry_path = os.path.join(data, "applications", ENTRY)
            metainfo = os.path.join(data, "metainfo", APP_ID + ".metainfo.xml")
            config = os.path.join(desk.dirs["config"], APP_ID, "settings.json")
            os.makedirs(os.path.dirname(config))
            with open(config, "w") as f:
                f.write('{\n  "soundEnabled": false\n}')
            before = {name: listing(desk.dirs[name]) for name in ("home", "data")}

            said = []

            def run_install(*extra):
                out = subprocess.run([install, *extra], env=desk.env, capture_output=True, text=True, timeout=300)
                log(out.stdout + out.stderr)
                said[:] = [out.stdout + out.stderr]
                return out.returncode

            # -- the first install --
            checks.check("scripts/install --build exits 0", run_install("--build", args.build) == 0)
            with open(os.path.join(args.build, "src", PROGRAM), "rb") as built, open(program, "rb") as installed:
                checks.check("the installed program is the build's program", built.read() == installed.read())
            checks.check("the installed program can be run", os.access(program, os.X_OK))
            installed = {name: listing(desk.dirs[name]) - before[name] for name in ("home", "data")}
            checks.check("the desktop entry is in the XDG data folder", os.path.isfile(entry_path))
            checks.check("the metainfo is in the XDG data folder", os.path.isfile(metainfo))
            check_icons(checks, os.path.join(data, "icons", "hicolor"))
            validate_entry(checks, entry_path)
            validate_metainfo(checks, metainfo)
            entry = read_entry(entry_path)
            check_entry_fields(checks, entry)
            checks.check("the first install does not say the program runs", "is running" not in said[0], said[0])

            # -- over a copy that has updated itself to a newer version --
            with open(program, "rb") as f:
                built = f.read()
            mark = f"<<tavrena-version:{args.version}>>".encode()
            # A higher major version of the same length, so the file stays the same size.
            major, rest = args.version.split(".", 1)
            newer = built.replace(mark, f"<<tavrena-version:{'9' * len(major)}.{rest}>>".encode())
            checks.check("the program carries its version", mark in built and newer != built)
            with open(program, "wb") as f:
                f.write(newer)
            checks.check("an install over a newer copy is refused", run_install("--build", args.build) == 1)
            checks.check("and says why and what to do",
                         "newer than this build's" in said[0] and "scripts/install --force" in said[0], said[0])
            with open(program, "rb") as f:
                checks.check("and leaves the newer copy as it was", f.read() == newer)
            checks.check("--force puts the build's version back", run_install("--build", args.build, "--force") == 0)
            with open(program, "rb") as f:
                checks.check("the installed program is the build's again", f.read() == built)

            # -- started as the desktop starts it --
            output = os.path.join(base, "program.log")
            launch_through_entry(checks, desk, output, entry_path, program)
            running = program_started(checks, desk, program, args.version, output, entry, shot)

            # -- a second install over the first, while the program runs --
            inode = os.stat(program).st_ino
            installed_files = sorted(listing(desk.dirs["data"]) | {program})
            checks.check("a second install, while the program runs, exits 0", run_install("--build", args.build) == 0)
            checks.check("it says the program runs and the new copy starts when next opened",
                         "running: the copy just installed starts when it is next opened" in said[0], said[0])
            checks.check("the program file was replaced", os.stat(program).st_ino != inode)
            checks.check("the running program goes on", all(os.path.exists(f"/proc/{pid}") for pid in running))
            checks.check("nothing is left beside the program", os.listdir(os.path.dirname(program)) == [PROGRAM],
                         str(os.listdir(os.path.dirname(program))))
            checks.check("the second install put no other file",
                         sorted(listing(desk.dirs["data"]) | {program}) == installed_files)

            # -- uninstall, while the program runs --
            log_file = os.path.join(desk.dirs["state"], APP_ID, "Tavrena Restaurant.log")
            checks.check("the program wrote its log", os.path.isfile(log_file))
            checks.check("--uninstall exits 0", run_install("--uninstall") == 0)
            checks.check("it says the program still runs", "is still running" in said[0], said[0])
            stop_processes(running)
            running = []
            for name in ("home", "data"):
                left = sorted(listing(desk.dirs[name]) & installed[name])
                checks.check(f"--uninstall leaves nothing of the install in {name}", not left, str(left))
            checks.check("the configuration is kept", os.path.isfile(config))
            checks.check("the log is kept", os.path.isfile(log_file))
            checks.check("--uninstall again exits 0 (nothing to remove)", run_install("--uninstall") == 0)
            checks.check("an unknown argument is refused", run_install("--frobnicate") == 2)
    finally:
        stop_processes(running)
        shutil.rmtree(base, ignore_errors=True)
    return checks.finish()


# ---- the Debian package -----------------------------------------------------------------------

def deb_field(deb, name):
    out = subprocess.run(["dpkg-deb", "--field", deb, name], capture_output=True, text=True, timeout=60)
    return out.stdout.strip()


def check_depends(checks, deb, program):
    """Each library the program links comes from a package the package depends on."""
    depends = {re.split(r"[\s(]", d.strip())[0] for alt in deb_field(deb, "Depends").split(",")
               for d in alt.split("|") if d.strip()}
    checks.check("the package has dependencies", bool(depends))
    dynamic = subprocess.run(["readelf", "-d", program], capture_output=True, text=True, timeout=60).stdout
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)
    checks.check("the program links shared libraries", bool(needed))
    missing = []
    for soname in needed:
        owners = subprocess.run(["dpkg", "-S", f"*/{soname}"], capture_output=True, text=True, timeout=60).stdout
        packages = {line.split(":")[0].strip() for line in owners.splitlines() if ":" in line}
        # A library's package may be depended on by a name it provides.
        for package in list(packages):
            provides = subprocess.run(["dpkg-query", "-W", "-f=${Provides}", package], capture_output=True,
                                      text=True, timeout=60).stdout
            packages |= {re.split(r"[\s(]", p.strip())[0] for p in provides.split(",") if p.strip()}
        if not packages & depends:
            missing.append(f"{soname} ({', '.join(sorted(packages)) or 'no package'})")
    checks.check("every library the program links is in a dependency", not missing, "; ".join(missing))


def run_package(args):
    checks = Checks("install.package")
    shot = os.path.join(args.out, "install-package.png")
    work = tempfile.mkdtemp(prefix="tavrena-package-")
    running = []
    try:
        out = subprocess.run(["cpack", "--config", os.path.join(args.build, "CPackConfig.cmake"), "-B", work],
                             capture_output=True, text=True, timeout=600)
        checks.check("cpack builds the package", out.returncode == 0, out.stdout + out.stderr)
        arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True).stdout.strip()
        deb = os.path.join(work, f"tavrena-restaurant_{args.version}_{arch}.deb")
        checks.check(f"the package is {os.path.basename(deb)}", os.path.isfile(deb), str(os.listdir(work)))
        if not os.path.isfile(deb):
            return checks.finish()

        info = subprocess.run(["dpkg-deb", "--info", deb], capture_output=True, text=True, timeout=60)
        log(info.stdout)
        for field, value in (("Package", "tavrena-restaurant"), ("Version", args.version), ("Architecture", arch),
                             ("Recommends", "gnome-keyring | keepassxc")):
            checks.check(f"its {field} is {value!r}", deb_field(deb, field) == value, deb_field(deb, field))
        contents = subprocess.run(["dpkg-deb", "--contents", deb], capture_output=True, text=True, timeout=60).stdout
        files = sorted(line.split()[-1].lstrip(".") for line in contents.splitlines() if line.startswith("-"))
        expected = sorted(["/usr/bin/Tavrena-Restaurant", f"/usr/share/applications/{ENTRY}",
                           f"/usr/share/metainfo/{APP_ID}.metainfo.xml"]
                          + [f"/usr/share/icons/hicolor/{s}x{s}/apps/{APP_ID}.png" for s in ICON_SIZES]
                          + [f"/usr/share/doc/tavrena-restaurant/{name}" for name in
                             ("changelog.gz", "copyright", "golos-text-OFL.txt", "unbounded-OFL.txt")]
                          + ["/usr/share/man/man1/Tavrena-Restaurant.1.gz"])
        checks.check("the package holds the program, its entry, icons, metainfo, notices and manual",
                     files == expected,
                     f"got {files}")

        if shutil.which("lintian"):
            lint = subprocess.run(["lintian", "--fail-on", "warning", "--display-info", "--tag-display-limit", "0", deb],
                                  capture_output=True, text=True, timeout=600)
            said = lint.stdout + lint.stderr
            log("lintian:\n" + said.strip())
            checks.check("lintian finds no error or warning", lint.returncode == 0, said)
            # Fortifying needs the optimiser: only an optimised build carries all of Debian's hardening.
            cache = open(os.path.join(args.build, "CMakeCache.txt"), encoding="utf-8").read()
            if re.search(r"^CMAKE_BUILD_TYPE:\w+=(Release|RelWithDebInfo|MinSizeRel)$", cache, re.M):
                hardening = [line for line in said.splitlines() if "hardening-" in line]
                checks.check("lintian finds the program hardened", not hardening, "\n".join(hardening))
            else:
                log("a Debug build: the hardening of the program is not checked here")
        else:
            log("lintian is not installed: the package is not linted")

        # -- unpacked into a throw-away root --
        root = os.path.join(work, "root")
        subprocess.run(["dpkg", "-x", deb, root], check=True, timeout=120)
        program = os.path.join(root, "usr", "bin", PROGRAM)
        share = os.path.join(root, "usr", "share")
        entry_path = os.path.join(share, "applications", ENTRY)
        check_depends(checks, deb, program)
        validate_entry(checks, entry_path)
        validate_metainfo(checks, os.path.join(share, "metainfo", APP_ID + ".metainfo.xml"))
        check_icons(checks, os.path.join(share, "icons", "hicolor"))
        entry = read_entry(entry_path)
        check_entry_fields(checks, entry)

        with Desktop() as desk:
            log(f"desktop: {desk.describe()}")
            # The root stands in for /usr: its programs and its data folder come first.
            desk.env["PATH"] = os.path.dirname(program) + ":" + desk.env.get("PATH", "/usr/bin:/bin")
            desk.env["XDG_DATA_DIRS"] = share + ":/usr/local/share:/usr/share"
            output = os.path.join(work, "program.log")
            launch_through_entry(checks, desk, output, entry_path, PROGRAM)
            running = program_started(checks, desk, program, args.version, output, entry, shot)
    finally:
        stop_processes(running)
        shutil.rmtree(work, ignore_errors=True)
    return checks.finish()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="test", required=True)
    p = sub.add_parser("per_user")
    p.add_argument("--source", required=True)
    d = sub.add_parser("package")
    for s in (p, d):
        s.add_argument("--build", required=True)
        s.add_argument("--version", required=True)
        s.add_argument("--out", required=True)
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    os.makedirs(args.out, exist_ok=True)
    tools = ["desktop-file-validate", "appstreamcli", "xprop", "identify"]
    tools += ["cpack", "dpkg-deb", "dpkg-shlibdeps", "readelf"] if args.test == "package" else []
    try:
        for tool in tools:
            if shutil.which(tool) is None:
                raise DesktopError(f"{tool} is not installed (run scripts/setup)")
        if dbusmock_python() is None:
            raise DesktopError("python3-gi is not installed (run scripts/setup)")
        return run_per_user(args) if args.test == "per_user" else run_package(args)
    except DesktopError as err:
        log(f"install test could not run: {err}")
        return 1


if __name__ == "__main__":
    sys.exit(main())
