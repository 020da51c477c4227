#!/usr/bin/env python3
"""End-to-end test of self-update: the real program installs a newer version of itself.

  run_update_e2e.py --program BIN --next-program BIN --next-version V --update-key KEY
                    --platform BIN --api-base-url URL --build DIR --out DIR

BIN (--program) is the automation build of the program, trusting the throw-away update key whose
secret half is KEY; --next-program is the same program built at version V. The program is
installed as a restaurant installs it for its user (scripts/install, with the desktop files of
the build DIR: the program in ~/.local/bin, its desktop entry in the XDG data folder) in the
private desktop of the desk's walk (walk.py), and started there through WebKitWebDriver. The
platform double offers V, the package being --next-program signed with KEY.

The walk: the manager signs in and opens the settings' app tab, where the updater card shows the
offer; the test notification reaches the notification server naming the installed desktop
entry, and the window's class is that entry's StartupWMClass; the install is confirmed; the
program downloads and checks the package, replaces the installed program file, exits with code
0 and starts the new version, which restores the session from the keyring without a sign-in;
started again under the driver, the new version answers app_info with V and shows the signed-in
desk.
"""

import argparse
import base64
import configparser
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import walk  # noqa: E402
from desktop import Desktop, processes_running  # noqa: E402
from walk import MANAGER, START_TIMEOUT_S, StepFailed, Walk, log, tid, wait_until  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
APP_ID = "uz.tavrena.restaurant"

APP_INFO = """
const done = arguments[arguments.length - 1];
window.__TAVRENA_INTERNALS__.invoke("app_info", {}).then((v) => done({ok: v}), (e) => done({error: String(e)}));
"""


class UpdateSuite(Walk):
    def __init__(self, args):
        super().__init__(args)
        self.work = tempfile.mkdtemp(prefix="tavrena-e2e-update-")
        self.app = None  # the installed program, once installed
        self.exit_code_file = os.path.join(self.work, "exit-code")
        self.launcher = os.path.join(self.work, "launch")
        self.new_pid = None

    # -- set-up --

    def prepare(self):
        """The program installed for the desktop's user, a launcher that records its exit code,
        and the signed package offered by the double."""
        out = subprocess.run([os.path.join(SOURCE, "scripts", "install"), "--build", self.args.build, "--program",
                              self.args.program], env=self.desktop.env, capture_output=True, text=True, timeout=300)
        if out.returncode != 0:
            raise StepFailed(f"scripts/install failed with code {out.returncode}: {out.stdout}{out.stderr}")
        self.app_dir = os.path.join(self.desktop.dirs["home"], ".local", "bin")
        self.app = os.path.join(self.app_dir, "Tavrena-Restaurant")
        self.entry = os.path.join(self.desktop.dirs["data"], "applications", APP_ID + ".desktop")
        log(f"installed {self.app}, its desktop entry {self.entry}")
        with open(self.launcher, "w") as f:
            f.write(f'#!/bin/sh\n"{self.app}" "$@"\necho $? > "{self.exit_code_file}"\n')
        os.chmod(self.launcher, 0o755)
        self.args.program = self.launcher
        package = os.path.join(self.work, "package")
        shutil.copy2(self.args.next_program, package)
        sig = os.path.join(self.work, "package.minisig")
        subprocess.run(["minisign", "-S", "-s", self.args.update_key, "-m", package, "-x", sig,
                        "-t", f"Tavrena Restaurant {self.args.next_version}"],
                       check=True, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        with open(sig, "rb") as f:
            signature = base64.b64encode(f.read()).decode()
        offered = self.platform("offer-update", self.args.next_version, package, signature)
        log(f"platform double offers {self.args.next_version} at {offered['url']}")
        with open(self.args.next_program, "rb") as f:
            self.package_bytes = f.read()

    # -- the steps --

    def sign_in_and_open_updates(self):
        self.start_program()
        self.sign_in(*MANAGER)
        self.wait_signed_in()
        self.wait_live()
        self.driver.click(tid("nav-settings"))
        self.driver.click(tid("settings-tabs-app"))
        self.wait_present(tid("updates-card"), "the updater card")
        self.wait_text(tid("update-current"), self.current_version(), what="the installed version")
        self.wait_present(tid("update-available"), "the offer from the check at sign-in")
        box = self.text(tid("update-available")) or ""
        self.check("the offer names the new version", f"Yangi versiya mavjud: {self.args.next_version}" in box, box)
        self.check("the offer shows its notes", "Nima yangi" in box, box)
        self.check("the status bar shows the badge", self.present(tid("update-badge")))
        self.check("a manager can switch the channel", self.present(tid("update-channel-pilot")))
        self.scroll_to(tid("updates-card"))

    def installed_identity(self):
        """The test notification names the installed desktop entry; the window's class is the
        entry's StartupWMClass."""
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(self.entry, encoding="utf-8")
        wm_class = entry["Desktop Entry"]["StartupWMClass"]
        before = len(self.desktop.notifications())
        self.scroll_to(tid("settings-notifications-test"))
        self.driver.click(tid("settings-notifications-test"))
        wait_until("the test notification to reach the notification server",
                   lambda: len(self.desktop.notifications()) > before, START_TIMEOUT_S)
        note = self.desktop.notifications()[before]
        named = re.search(r"""["']desktop-entry["']:\s*["']([^"']*)["']""", note)
        self.check("the notification names a desktop entry", named is not None, note)
        self.check("the desktop entry it names is the one installed", f"{named.group(1)}.desktop" ==
                   os.path.basename(self.entry) and os.path.isfile(self.entry), f"{named.group(1)!r}, {self.entry}")
        # Every window of the program, the hidden one GTK keeps for the whole program included.
        windows = self.desktop.run(["xdotool", "search", "--classname", "^" + re.escape(APP_ID) + "$"]).split()
        self.check("the program's windows are found", bool(windows))
        classes = [re.findall(r'"([^"]*)"', self.desktop.run(["xprop", "-id", w, "WM_CLASS"])) for w in windows]
        self.check("the class of the program's every window is the entry's StartupWMClass",
                   all(c == [wm_class, wm_class] for c in classes), f"WM_CLASS {classes}, StartupWMClass {wm_class!r}")
        self.scroll_to(tid("updates-card"))

    def scroll_to(self, css):
        self.driver.js("document.querySelector(arguments[0]).scrollIntoView({block: 'center'});", css)

    def confirm(self):
        self.scroll_to(tid("update-install"))
        self.driver.click(tid("update-install"))
        self.wait_present(tid("update-confirm"), "the confirmation")
        body = self.text(tid("update-confirm")) or ""
        self.check("the confirmation names the version",
                   f"Ilova yopiladi, {self.args.next_version} o'rnatiladi" in body, body)

    def install(self):
        self.logins_before = self.platform("count", "POST", "/api/auth/login")["count"]
        self.restores_before = self.platform("count", "GET", "/api/auth/me")["count"]
        old_pids = processes_running(self.app)
        self.check("the old program runs from its folder", len(old_pids) == 1, str(old_pids))
        self.driver.click(tid("update-confirm-confirm"))
        wait_until("the old program to exit", lambda: os.path.exists(self.exit_code_file), START_TIMEOUT_S)
        with open(self.exit_code_file) as f:
            code = f.read().strip()
        self.check("the old program exited with code 0", code == "0", f"exit code {code!r}")
        with open(self.app, "rb") as f:
            self.check("the program file is the new version", f.read() == self.package_bytes)
        self.check("nothing is left beside the program", os.listdir(self.app_dir) == ["Tavrena-Restaurant"],
                   str(os.listdir(self.app_dir)))
        self.check("the program file can still be run", os.access(self.app, os.X_OK))
        self.driver.end_session()

    def new_version_runs(self):
        pids = wait_until("the new version to run", lambda: processes_running(self.app), START_TIMEOUT_S)
        self.new_pid = pids[0]
        wait_until("the new version to log its start",
                   lambda: any(f"Tavrena Restaurant {self.args.next_version} started" in line
                               for line in self.program_output()), START_TIMEOUT_S)
        wait_until("the new version to restore the session from the keyring",
                   lambda: self.platform("count", "GET", "/api/auth/me")["count"] > self.restores_before,
                   START_TIMEOUT_S)
        self.wait_for_window()
        logins = self.platform("count", "POST", "/api/auth/login")["count"]
        self.check("no sign-in was asked for", logins == self.logins_before, f"{logins - self.logins_before} logins")
        self.check("the session is still in the keyring",
                   self.desktop.secret(*walk.SECRET_ATTRIBUTES) is not None)

    def wait_for_window(self):
        # The new window paints its signed-in desk; the whole screen stands in for the driver's view.
        wait_until("the new version's window", lambda: self.window_shown(), START_TIMEOUT_S)
        wait_until("the new version's window to paint the desk", self.screen_painted, START_TIMEOUT_S)

    def screen_painted(self):
        shot = os.path.join(self.work, "screen.png")
        subprocess.run(["import", "-display", self.desktop.display, "-window", "root", shot], check=True,
                       capture_output=True, timeout=30)
        colours = subprocess.run(["identify", "-format", "%k", shot], capture_output=True, text=True, timeout=30)
        return colours.returncode == 0 and int(colours.stdout.strip() or 0) > 200

    def window_shown(self):
        out = subprocess.run(["xdotool", "search", "--name", "^Tavrena Restaurant$"], capture_output=True,
                             text=True, env=self.desktop.env, timeout=10)
        return out.returncode == 0 and out.stdout.strip() != ""

    def new_version_answers(self):
        """The new version, started once more under the driver, answers app_info with its version
        and opens signed in."""
        walk.close_x11_window(self.desktop.display, "Tavrena Restaurant")
        wait_until("the started new version to end after its window closed",
                   lambda: not processes_running(self.app), START_TIMEOUT_S)
        self.new_pid = None
        logins = self.platform("count", "POST", "/api/auth/login")["count"]
        self.start_program()
        answer = self.driver.call("POST", "/execute/async", {"script": APP_INFO, "args": []})
        self.check("app_info answered", "ok" in answer, str(answer))
        self.check("app_info answers the new version", answer["ok"]["version"] == self.args.next_version,
                   str(answer["ok"]))
        self.wait_signed_in()
        self.check("signed in from the stored session",
                   self.platform("count", "POST", "/api/auth/login")["count"] == logins)
        self.driver.click(tid("nav-settings"))
        self.driver.click(tid("settings-tabs-app"))
        self.wait_text(tid("update-current"), self.args.next_version, what="the card's installed version")
        self.wait_present(tid("update-none"), "the check to find nothing newer")
        self.scroll_to(tid("updates-card"))

    def current_version(self):
        answer = self.driver.call("POST", "/execute/async", {"script": APP_INFO, "args": []})
        return answer.get("ok", {}).get("version")

    # -- the whole walk --

    def run(self):
        os.makedirs(self.out, exist_ok=True)
        for name in os.listdir(self.out):
            if name.endswith(".png"):
                os.remove(os.path.join(self.out, name))
        shutil.rmtree(self.logs, ignore_errors=True)
        os.makedirs(self.logs)
        port = urllib.parse.urlsplit(self.args.api_base_url).port
        self.desktop = Desktop(keyring=True, notifications=True, logs=self.logs)
        try:
            self.desktop.start()
            self.platform = walk.Platform(self.args.platform, port, self.logs)
            self.platform.start(self.desktop.env)
            self.prepare()
            self.driver = walk.Driver(self.desktop.env, self.logs)
            for name, fn in [
                ("updates-card-offer", self.sign_in_and_open_updates),
                ("installed-identity", self.installed_identity),
                ("install-confirmation", self.confirm),
                ("old-version-exits-0", self.install),
                ("new-version-restores-session", self.new_version_runs),
                ("new-version-answers-app-info", self.new_version_answers),
            ]:
                self.step(name, fn)
        except Exception:
            self.dump_logs()
            raise
        finally:
            for pid in processes_running(self.app) if self.app else []:
                try:
                    os.kill(pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
            if self.driver is not None:
                self.driver.stop()
            if self.platform is not None:
                self.platform.stop()
            self.desktop.stop()
            shutil.rmtree(self.work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for name in ("--program", "--next-program", "--next-version", "--update-key", "--platform", "--api-base-url",
                 "--build", "--out"):
        parser.add_argument(name, required=True)
    args = parser.parse_args()
    args.out = os.path.abspath(args.out)
    return walk.run_walk(UpdateSuite(args), "e2e update")


if __name__ == "__main__":
    sys.exit(main())
