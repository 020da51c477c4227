#!/usr/bin/env python3
"""Checks that a server the tests unpacked from its Debian package runs on its own files.

    check_server_files.py --root UNPACKED --package NAME [--package NAME...] [--env KEY=VALUE...] PATH...

Every ELF file under the PATHs (files or folders, links followed) is what the server runs: the
server, its modules, its backends, filters and helpers. With the environment given (the one the
tests start the server with), each must

  - be no file of the machine's own copy of the server's packages (a machine that has them
    installed must run the very same files as one that does not), and
  - find every shared library it needs (ldd), none of them a file of the machine's copy of
    those packages: a file the packages hold (dpkg), or one outside UNPACKED lying where the
    unpacked package has a file of the same path (its private folders, such as
    /usr/lib/pulse-<version>/modules).

Prints one line for each fault, naming the file and the library, and exits 1 when there is one.
"""

import argparse
import os
from concurrent.futures import ThreadPoolExecutor
import subprocess
import sys
from pathlib import Path


def package_files(packages):
    """The files the machine's copy of the packages holds, resolved (empty when not installed)."""
    files = set()
    for package in packages:
        out = subprocess.run(["dpkg-query", "-L", package], capture_output=True, text=True)
        if out.returncode != 0:
            continue
        for line in out.stdout.splitlines():
            path = Path(line)
            if path.is_file():
                files.add(os.path.realpath(path))
    return files


def is_elf(path):
    try:
        with open(path, "rb") as f:
            return f.read(4) == b"\x7fELF"
    except OSError:
        return False


def programs(paths):
    """The ELF files under the paths, by the name they are reached under, links followed."""
    for start in paths:
        start = Path(start)
        if start.is_file():
            if is_elf(start):
                yield start
            continue
        for folder, _, names in os.walk(start, followlinks=True):
            for name in sorted(names):
                path = Path(folder) / name
                if path.is_file() and is_elf(path):
                    yield path


def same_path_in(root, resolved):
    """The unpacked file at the same place as `resolved`, with /lib and /usr/lib taken as one."""
    relative = resolved.lstrip("/")
    candidates = [relative]
    if relative.startswith("usr/lib/"):
        candidates.append(relative[len("usr/"):])
    elif relative.startswith("lib/"):
        candidates.append("usr/" + relative)
    for candidate in candidates:
        if (root / candidate).exists():
            return root / candidate
    return None


def libraries(path, env):
    """(library, resolved path or None) for each shared library ldd says the file needs."""
    out = subprocess.run(["ldd", str(path)], capture_output=True, text=True, env=env)
    found = []
    for line in out.stdout.splitlines():
        line = line.strip()
        if "=>" not in line:
            continue
        name, _, where = line.partition("=>")
        where = where.strip()
        if where.startswith("not found"):
            found.append((name.strip(), None))
        elif where.startswith("/"):
            found.append((name.strip(), where.split(" (")[0]))
    return found


def faults(root, packages, env, paths):
    owned = package_files(packages)
    root = Path(os.path.realpath(root))
    under_root = str(root) + os.sep
    shown = ", ".join(packages)
    found = list(programs(paths))
    # ldd starts the loader once a file: several at a time, as a busy machine gives them little time.
    with ThreadPoolExecutor(max_workers=8) as pool:
        needs = list(pool.map(lambda program: libraries(program, env), found))
    for program, needed in zip(found, needs):
        real = os.path.realpath(program)
        if not real.startswith(under_root) and (real in owned or same_path_in(root, real)):
            yield f"{program}: is {real}, the machine's own copy of a file of {shown}"
        for library, where in needed:
            if where is None:
                yield f"{program}: {library} does not resolve (not found) with the tests' environment"
                continue
            resolved = os.path.realpath(where)
            if resolved.startswith(under_root):
                continue
            if resolved in owned or same_path_in(root, resolved):
                yield (f"{program}: {library} resolves to {resolved}, the machine's own copy of a file of {shown}"
                       f" (the unpacked one is {same_path_in(root, resolved) or 'not there'})")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--package", action="append", required=True)
    parser.add_argument("--env", action="append", default=[])
    parser.add_argument("paths", nargs="+")
    args = parser.parse_args()
    env = dict(os.environ)
    for pair in args.env:
        key, _, value = pair.partition("=")
        env[key] = value
    checked = sum(1 for _ in programs(args.paths))
    if checked == 0:
        print(f"check_server_files: no program found under {' '.join(args.paths)}", file=sys.stderr)
        return 1
    found = list(faults(args.root, args.package, env, args.paths))
    for line in found:
        print(line, file=sys.stderr)
    if found:
        print(f"check_server_files: {len(found)} faults in {checked} programs of {', '.join(args.package)}",
              file=sys.stderr)
        return 1
    print(f"check_server_files: the {checked} programs of {', '.join(args.package)} run on their own files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
