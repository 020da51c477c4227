"""The walk's steps of finance and reports: the dashboard's balance card, the reports screen's four
tabs against the platform's figures of today and of the last 7 days, and the exports to the
Downloads folder (refused while it is missing).
"""

import hashlib
import os
import subprocess
from pathlib import Path

from walk import Walk, tid, wait_until

REPORT_TABS = ("overview", "methods", "balance", "dishes")
REPORT_SIZE = (1280, 800)

# Where the program saves exports: the Downloads folder the private desktop's user-dirs.dirs
# names (GLib's user special folder), under a name other than the default so that the walk shows
# the program reads it.
DOWNLOADS_NAME = "Yuklab olinganlar"

TEXT_NO_DOWNLOADS = "Yuklab olish papkasi topilmadi."


def money(amount):
    """Whole so'm as the interface writes them: "1 234 567 so'm"."""
    return f"{'-' if amount < 0 else ''}{abs(amount):,} so'm".replace(",", " ")


def rate(bps):
    """Basis points as the interface writes a rate: 1250 → "12,5 %", 1200 → "12 %"."""
    if bps % 100 == 0:
        return f"{bps // 100} %"
    return f"{bps / 100:.2f}".rstrip("0").replace(".", ",") + " %"


def report_day(day):
    """"2024-05-01" as "01.05.2024"."""
    year, month, date = day.split("-")
    return f"{date}.{month}.{year}"


def sha256_of(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


class ReportsSteps(Walk):
    """Finance and reports, with the screenshots of the report screens."""

    def downloads(self):
        return Path(self.desktop.dirs["home"]) / DOWNLOADS_NAME

    def shot_at(self, name, size=REPORT_SIZE):
        """A screenshot of the window at `size`; with `end`, also one scrolled to the end of the main area."""
        width, height = size
        self.driver.set_window_size(width, height)
        wait_until(f"the page to be {width} wide", lambda: self.driver.js("return window.innerWidth;") <= width)
        self.wait_drawn("the report")
        return self.shot(f"{name}-{width}x{height}")

    def shot_end(self, name, size=REPORT_SIZE):
        """A screenshot with the main area scrolled to its end, when it is longer than the window."""
        longer = self.driver.js("const m = document.getElementById('main');"
                                "if (m.scrollHeight <= m.clientHeight) return false;"
                                "m.scrollTop = m.scrollHeight; return true;")
        if not longer:
            return
        self.wait_drawn("the report")
        self.shot(f"{name}-{size[0]}x{size[1]}-end")
        self.driver.js("document.getElementById('main').scrollTop = 0;")

    def shot_of(self, css, name):
        """A screenshot of one element in view, cut from the window's."""
        path = os.path.join(self.out, f"{self.step_no:02d}-{name}.png")
        self.driver.screenshot(path)
        rect = self.driver.js("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                              "const k = window.devicePixelRatio || 1;"
                              "return [r.width * k, r.height * k, r.left * k, r.top * k].map(Math.round);", css)
        width, height, left, top = rect
        subprocess.run(["convert", path, "-crop", f"{width}x{height}+{left}+{top}", "+repage", path],
                       check=True, capture_output=True, timeout=60)

    def figures(self, *period):
        """The double's report and finance page of a period ("preset=today", "from=…")."""
        return self.platform("finance", *period)

    def table_rows(self, table):
        return self.texts(tid(table, " tbody tr"))

    def report_tab_faults(self, tab, figures):
        """What the shown tab gets wrong against the double's figures (empty: nothing)."""
        report, restaurant = figures["report"], figures["finance"]["restaurant"]
        faults = []

        def expect(what, shown, wanted):
            if shown != wanted:
                faults.append(f"{what} reads {shown!r}, not {wanted!r}")

        period = report["period"]
        line = self.text(tid("reports-period-line")) or ""
        wanted_line = f"{report_day(period['from'])} — {report_day(period['to'])} · {period['days']} kun"
        if not line.startswith(wanted_line):
            faults.append(f"the period line reads {line!r}, not {wanted_line!r}…")
        if tab == "overview":
            expect("orders", self.text(tid("reports-card-orders-value")), str(report["totals"]["orders"]))
            expect("delivered", self.text(tid("reports-card-delivered-value")), str(report["totals"]["delivered"]))
            expect("takings", self.text(tid("reports-card-takings-value")), money(report["money"]["deliveredTotal"]))
            expect("average check", self.text(tid("reports-card-average-value")), money(report["money"]["averageCheck"]))
            days = self.texts(tid("reports-days", " tbody tr"))
            expect("day rows", len(days), len(report["days"]) if len(report["days"]) > 1 else 0)
            if days:
                first = report["days"][0]
                if not (days[0].startswith(report_day(first["day"])) and money(first["deliveredTotal"]) in days[0]):
                    faults.append(f"the first day row reads {days[0]!r}")
        elif tab == "methods":
            rows = self.table_rows("reports-methods-table")
            expect("method rows", len(rows), len(restaurant["methods"]))
            for row, method in zip(rows, restaurant["methods"]):
                if not (row.startswith(method["label"]) and money(method["takings"]) in row and row.endswith(money(method["net"]))):
                    faults.append(f"the {method['key']} row reads {row!r}")
        elif tab == "balance":
            expect("balance", self.text(tid("reports-balance-value")), money(restaurant["balance"]))
            shown = " ".join(self.table_rows("reports-balance-figures"))
            for wanted in (rate(restaurant["currentRateBps"]), money(restaurant["gross"]),
                           money(restaurant["commission"]), money(restaurant["restaurantShare"])):
                if wanted not in shown:
                    faults.append(f"the balance figures lack {wanted!r}: {shown!r}")
            ledger = figures["finance"]["ledger"]
            expect("ledger rows", len(self.table_rows("reports-ledger-table")), len(ledger))
        elif tab == "dishes":
            rows = self.table_rows("reports-dishes-table")
            expect("dish rows", len(rows), len(report["dishes"]))
            if rows:
                dish = report["dishes"][0]
                if not (rows[0].startswith(dish["name"]) and rows[0].endswith(money(dish["amount"]))):
                    faults.append(f"the first dish row reads {rows[0]!r}")
        return faults

    def wait_report_tab(self, tab, figures, what):
        self.wait_present(tid(f"reports-{tab}"), f"the {tab} tab")
        wait_until(what, lambda: not self.report_tab_faults(tab, figures),
                   detail=lambda: "; ".join(self.safe(lambda: self.report_tab_faults(tab, figures)) or []))

    def balance_card(self):
        figures = self.figures("preset=today")
        restaurant = figures["finance"]["restaurant"]
        self.check("the finance page tells the current balance", restaurant["balance"] == figures["balance"],
                   f"{restaurant['balance']} against {figures['balance']}")
        self.wait_present(tid("balance-card"), "the dashboard's balance card")
        self.wait_text(tid("balance-value"), money(restaurant["balance"]), what="the card's balance")
        self.wait_text(tid("balance-share"), money(restaurant["restaurantShare"]), what="today's share")
        self.wait_text(tid("balance-commission"), money(restaurant["commission"]), what="today's commission")
        self.wait_text(tid("balance-rate"), rate(restaurant["currentRateBps"]), what="the commission rate")
        self.check("the negative-balance warning as the balance says",
                   self.present(tid("balance-negative")) == (restaurant["balance"] < 0))
        updated = self.text(tid("balance-updated")) or ""
        self.check("the card tells when it was loaded", updated.startswith("Yangilandi: "), repr(updated))
        self.shot_at("dashboard-balance-card")
        self.shot_of(tid("balance-card"), "balance-card")

    def reports_from_balance_card(self):
        self.driver.click(tid("balance-details"))
        self.wait_present(tid("reports-screen"), "the reports screen")
        self.wait_report_tab("balance", self.figures("preset=today"), "the balance tab to show the double's figures")
        self.check("the tab control shows the balance tab",
                   self.attr(tid("reports-tabs-balance"), "aria-checked") == "true")
        self.check("on the period of today", self.attr(tid("reports-period-today"), "aria-checked") == "true")

    def reports_tabs(self):
        today = self.figures("preset=today")
        for tab in REPORT_TABS:
            self.driver.click(tid(f"reports-tabs-{tab}"))
            self.wait_report_tab(tab, today, f"the {tab} tab to show today's figures")
            self.shot_at(f"reports-{tab}")
            self.shot_end(f"reports-{tab}")

    def reports_period(self):
        last7 = self.figures("preset=last7")
        self.driver.click(tid("reports-period-last7"))
        self.wait_report_tab("dishes", last7, "the dishes of the last 7 days")
        self.driver.click(tid("reports-tabs-overview"))
        self.wait_report_tab("overview", last7, "the overview of the last 7 days, with its days")
        self.check("a row a day", len(self.table_rows("reports-days")) == 7)
        self.shot_at("reports-overview-last7")
        self.shot_end("reports-overview-last7")
        self.driver.click(tid("reports-period-today"))
        self.wait_report_tab("overview", self.figures("preset=today"), "today's overview again")

    def export_without_downloads_folder(self):
        # The desktop made the folder; this step alone takes it away (it is still named).
        folder = self.downloads()
        self.check("the desktop names its Downloads folder", self.desktop.user_dir("DOWNLOAD") == str(folder),
                   self.desktop.user_dir("DOWNLOAD"))
        self.check("the Downloads folder is empty", folder.is_dir() and not os.listdir(folder))
        folder.rmdir()
        self.driver.click(tid("reports-export"))
        wait_until("the export's failure notice",
                   lambda: self.attr(tid("module-toast"), "data-tone") == "danger"
                   and self.text(tid("module-toast", " > span")) == TEXT_NO_DOWNLOADS,
                   detail=lambda: repr(self.safe(lambda: self.text(tid("module-toast")))))
        self.check("the program made no Downloads folder", not folder.exists())
        self.check("no reveal button for a failure", not self.present(tid("reports-reveal")))

    def export_to_downloads(self):
        folder = self.downloads()
        folder.mkdir(mode=0o700)  # back as the desktop made it
        served = self.platform("report-workbook", "preset=today")
        stem = served["name"].removesuffix(".xlsx")
        for name in (served["name"], f"{stem} (2).xlsx"):
            self.driver.click(tid("reports-export"))
            wait_until(f"the notice of {name}",
                       lambda: self.attr(tid("module-toast"), "data-tone") == "success"
                       and self.text(tid("module-toast", " > span")) == f"Saqlandi: {name} — «Yuklab olinganlar» papkasida",
                       detail=lambda: repr(self.safe(lambda: self.text(tid("module-toast")))))
            self.wait_present(tid("reports-reveal"), "the reveal button")
            path = folder / name
            self.check(f"{name} is in the Downloads folder", path.is_file(), repr(sorted(os.listdir(folder))))
            size, digest = path.stat().st_size, sha256_of(path)
            self.check(f"{name} holds exactly the bytes the platform served",
                       size == served["bytes"] and digest == served["sha256"],
                       f"{size} bytes, sha256 {digest}; served {served['bytes']} bytes, sha256 {served['sha256']}")
        self.check("the first file was not written over", sha256_of(folder / served["name"]) == served["sha256"])
        self.check("nothing else in the folder", set(os.listdir(folder)) == {served["name"], f"{stem} (2).xlsx"},
                   repr(sorted(os.listdir(folder))))
