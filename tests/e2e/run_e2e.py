#!/usr/bin/env python3
"""End-to-end test of the desk: the real program, driven the way a restaurant's staff use it.

  run_e2e.py --program BIN --platform BIN --api-base-url URL --out DIR

BIN (--program) is the automation build of the program (Tavrena-Restaurant-automation), whose
window WebKitWebDriver may drive; it is compiled against URL, where the platform program
(--platform, tavrena-platform --steered) is started and steered through its standard input.
Everything runs in a private desktop (tests/support/desktop.py): Xvfb with its own session bus,
an unlocked throwaway keyring, a notification server (python3-dbusmock) and temporary XDG
folders. Each step leaves a screenshot in DIR
(NN-step.png); a failed step leaves NN-step-FAILED.png and the end of every log.

The walk: first start and login screen; a wrong password; the manager signs in; the menu with its
photos, a dish switched off and on, a new dish with a photo chosen through the page, its price
changed, and an add-on group with two options sent for review (screenshots of the menu, the editor
and the add-ons dialog at 1280x800 and 1024x660); the printing tab chooses the kitchen printer and
switches automatic printing on; a new order arrives on the live-events stream (popup, ring,
sidebar badge); accept, and its kitchen ticket prints by itself; mark ready, and the ticket is
printed again by hand; a second order is rejected with a reason; the stream drops and comes back
without losing an order; a rush worked by hands that click on and press keys for what has just gone
moves no order the hands did not mean to; an accept the platform holds past the desk's time limit is
told as not confirmed yet and, once the platform carries it out, finished with its second step (one
request each), while the orders that came meanwhile (one seen first by a read of the list that a
later read overtook) are offered in turn once it lands, and a ready made late is told in the order's
detail when it turns up; a platform
answering 503 is told as the server's trouble, not as no internet, and the popup's words about it go
once it answers; the platform answers 401 and the desk returns to the login screen;
signing in again, quitting and starting again restores the session, and automatic printing does
not print the ticket again; signing out removes it from the keyring. The manager signs in again:
the dashboard's balance card shows the platform's balance, today's share, commission and rate, and
the accessibility engine of the interface's browser tests finds nothing serious on the dashboard; its
details button opens the reports screen on the balance tab; the four tabs (overview, payment
methods, balance and ledger, dishes) show the platform's figures of today, then of the last 7 days
and of today again; an export while the Downloads folder is missing fails and makes no folder; once
the folder is back, two exports land in it under the platform's name and its "(2)" form, each with
exactly the bytes the platform serves for the period (size and SHA-256). The private desktop has the
user folders a desktop session makes, its Downloads folder under a translated name ($HOME/Yuklab
olinganlar, as user-dirs.dirs names it and GLib reads it); only the step that proves the refusal
takes it away.
Screenshots of the balance card and of each tab at 1280x800, with the end of each long tab beside
them. Then the manager closes and reopens the restaurant (the board follows), changes its phone,
reads the journal, creates a staff account, and that account signs in as staff without the
manager's sections.

Printing goes to the private print server of tests/printing/with_cupsd.sh, which the test is run
through (CUPS_SERVER, TAVRENA_CUPS_OUT): its "Kitchen" queue writes each ticket as a PDF file,
read back with pdftotext and pictured with pdftoppm beside the screenshots.
"""

import argparse
import os
import shutil
import sys
import urllib.parse
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from desktop import Desktop, DesktopError  # noqa: E402
from steps_a11y import AccessibilitySteps  # noqa: E402
from steps_addons import AddonsSteps  # noqa: E402
from steps_late_moves import LateMoveSteps  # noqa: E402
from steps_live_desk import LiveDeskSteps  # noqa: E402
from steps_menu import MenuSteps  # noqa: E402
from steps_printing import PrintingSteps  # noqa: E402
from steps_reports import DOWNLOADS_NAME, ReportsSteps  # noqa: E402
from steps_restaurant import RestaurantSteps  # noqa: E402
from steps_sign_in import SignInSteps  # noqa: E402
from walk import Driver, Platform, StepFailed, log, run_walk  # noqa: E402


class Suite(SignInSteps, MenuSteps, AddonsSteps, PrintingSteps, LiveDeskSteps, LateMoveSteps, RestaurantSteps,
            ReportsSteps, AccessibilitySteps):
    """The desk's walk: every area's steps, in the order of the day at the desk told above."""

    def run(self):
        os.makedirs(self.out, exist_ok=True)
        for name in os.listdir(self.out):
            if name.endswith(".png"):
                os.remove(os.path.join(self.out, name))
        shutil.rmtree(self.logs, ignore_errors=True)
        os.makedirs(self.logs)
        port = urllib.parse.urlsplit(self.args.api_base_url).port
        if urllib.parse.urlsplit(self.args.api_base_url).hostname != "127.0.0.1" or not port:
            raise StepFailed(f"the automation build must talk to http://127.0.0.1:PORT, not {self.args.api_base_url}")
        if shutil.which("WebKitWebDriver") is None:
            raise StepFailed("WebKitWebDriver is not installed (run scripts/setup)")
        self.desktop = Desktop(keyring=True, notifications=True, logs=self.logs,
                               user_dirs={"DOWNLOAD": DOWNLOADS_NAME})
        try:
            try:
                self.desktop.start()
            except DesktopError as err:
                raise StepFailed(str(err)) from None
            log(f"desktop: {self.desktop.describe()}")
            self.platform = Platform(self.args.platform, port, self.logs)
            self.platform.start(self.desktop.env)
            self.driver = Driver(self.desktop.env, self.logs)
            steps = [
                ("first-start-login-screen", self.first_start),
                ("wrong-password", self.wrong_password),
                ("manager-signs-in", self.manager_signs_in),
                ("menu-with-photos", self.menu_opens),
                ("dish-switched-off-and-on", self.dish_switched_off_and_on),
                ("dish-created-with-photo", self.dish_created_with_photo),
                ("dish-price-edited", self.price_edited),
                ("addons-sent-for-review", self.addons_saved_for_review),
                ("print-settings-kitchen-printer", self.printing_settings),
                ("new-order-popup-ring-badge", self.new_order_arrives),
                ("popup-focus-ring-after-mouse", self.keyboard_after_the_mouse),
                ("accept-ring-stops-preparing", self.accept),
                ("kitchen-ticket-printed-by-itself", self.kitchen_ticket_printed),
                ("mark-ready", self.mark_ready),
                ("ticket-printed-again-by-hand", self.print_again_by_hand),
                ("second-order-rejected", self.reject_second),
                ("stream-drops-and-returns", self.stream_drops),
                ("waiting-order-behind-a-page", self.waiting_order_behind_a_page),
                ("rush-nothing-moves-unseen", self.rush),
                ("rush-keys-in-flight-and-aim", self.rush_keys_and_aim),
                ("late-accept-not-confirmed-yet-then-finished", self.accept_made_late),
                ("late-ready-told-when-it-lands", self.ready_made_late),
                ("server-503-told-as-server-trouble", self.server_trouble_is_not_no_internet),
                ("platform-401-session-expired", self.session_expires),
                ("sign-in-again", self.sign_in_again),
                ("quit", self.quit_program),
                ("restart-session-restored", self.restart_restores),
                ("no-second-automatic-print", self.no_second_automatic_print),
                ("sign-out-keyring-cleared", self.sign_out),
                ("admin-manager-signs-in", self.admin_signs_in),
                ("dashboard-balance-card", self.balance_card),
                ("accessibility-engine-on-the-dashboard", self.accessibility_engine),
                ("reports-open-on-balance-tab", self.reports_from_balance_card),
                ("reports-four-tabs", self.reports_tabs),
                ("reports-period-last7-and-back", self.reports_period),
                ("report-export-without-downloads-folder", self.export_without_downloads_folder),
                ("report-exported-to-downloads", self.export_to_downloads),
                ("settings-restaurant-tab", self.restaurant_tab),
                ("restaurant-closed-and-reopened", self.close_and_reopen),
                ("restaurant-phone-changed", self.change_phone),
                ("settings-journal-lists-changes", self.journal_lists_changes),
                ("staff-screen", self.staff_screen),
                ("staff-form-new-account", self.staff_form),
                ("staff-account-created", self.create_staff),
                ("new-staff-signs-in-without-manager-sections", self.new_staff_signs_in),
                ("staff-signs-out", self.sign_out),
            ]
            for name, fn in steps:
                self.step(name, fn)
            notes = self.desktop.notifications()
            log(f"notification server: {len(notes)} notification(s) received")
            for line in notes:
                log(f"  {line.strip()}")
        except Exception:
            self.dump_logs()
            raise
        finally:
            if self.driver is not None:
                self.driver.stop()
            if self.platform is not None:
                self.platform.stop()
            self.desktop.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--platform", required=True)
    parser.add_argument("--api-base-url", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    for binary in (args.program, args.platform):
        if not os.access(binary, os.X_OK):
            log(f"e2e: {binary} is not built")
            return 1
    args.out = os.path.abspath(args.out)

    return run_walk(Suite(args), "e2e")


if __name__ == "__main__":
    sys.exit(main())
