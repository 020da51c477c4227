"""The walk's steps of the restaurant's administration: the restaurant tab, closed and reopened (the
board follows), its phone changed, the journal, and a staff account created that signs in as staff.
"""

from walk import MANAGER, MANAGER_NAME, Walk, tid, wait_until

NEW_PHONE = "+998 71 200 77 77"
NEW_STAFF = {"name": "Sardor Rahimov", "login": "sardor.r", "password": "Kassa2025yangi"}


class RestaurantSteps(Walk):
    """The restaurant's administration and its staff."""

    def admin_signs_in(self):
        self.sign_in(*MANAGER)
        self.wait_signed_in()
        self.wait_text(tid("open-state"), "Ishlayapti", what="the top bar to show the restaurant open")

    def restaurant_tab(self):
        self.driver.click(tid("nav-settings"))
        self.wait_present(tid("settings-restaurant"), "the restaurant tab")
        self.wait_present(tid("settings-phone-edit"), "the facts with the manager's phone edit")
        self.wait_present(tid("settings-proposals"), "the tariff with its proposals")
        self.check("the Telegram chat shows as linked", "Ulangan" in (self.text(tid("settings-info")) or ""))
        self.shot("settings-restaurant-tab-loaded")

    def close_and_reopen(self):
        self.driver.click(tid("settings-open-state-CLOSED"))
        self.wait_present(tid("settings-close-confirm"), "the question before closing")
        self.check("nothing changed before the answer", self.text(tid("open-state")) == "Ishlayapti")
        self.driver.click(tid("settings-close-confirm-confirm"))
        self.wait_absent(tid("settings-close-confirm"), "the question to close")
        self.wait_text(tid("open-state"), "Offline", what="the board's open state to follow")
        self.wait_text(tid("accepting"), "Buyurtmalar qabul qilinmayapti")
        self.check("the switch shows the closed state",
                   self.attr(tid("settings-open-state-CLOSED"), "aria-checked") == "true")
        self.driver.click(tid("settings-open-state-OPEN"))
        self.wait_text(tid("open-state"), "Ishlayapti", what="the board's open state to follow back")
        self.wait_text(tid("module-toast"), "Holat o'zgardi: Ishlayapti")

    def change_phone(self):
        self.driver.click(tid("settings-phone-edit"))
        self.driver.type(tid("settings-phone-input"), NEW_PHONE)
        self.driver.click(tid("settings-phone-save"))
        self.wait_absent(tid("settings-phone-input"), "the phone edit to close")
        wait_until("the new phone shown", lambda: NEW_PHONE in (self.text(tid("settings-phone")) or ""))

    def journal_lists_changes(self):
        self.driver.click(tid("settings-tabs-journal"))
        self.wait_present(tid("settings-journal-entry"), "the journal's first page")
        rows = self.texts(tid("settings-journal-entry"))
        self.check("30 rows on the first page", len(rows) == 30, f"{len(rows)} rows")
        for expected in (f"Restoran telefoni o'zgartirildi: {NEW_PHONE.strip()}", "Restoran holati: Ishlayapti",
                         "Restoran holati: Offline"):
            self.check(f"the journal lists {expected!r}", any(expected in r for r in rows[:3]), repr(rows[:3]))
        self.shot("settings-journal-first-page")
        self.driver.click(tid("settings-journal-more"))
        wait_until("the second page appended", lambda: len(self.texts(tid("settings-journal-entry"))) > 30)
        self.check("the last page hides the button", not self.present(tid("settings-journal-more")))

    def staff_screen(self):
        self.driver.click(tid("nav-employees"))
        self.wait_present(tid("staff-table"), "the staff table")
        rows = self.texts(tid("staff-row"))
        self.check("the manager's own row is marked", any(MANAGER_NAME in r and "Siz" in r for r in rows), repr(rows))

    def staff_form(self):
        self.driver.click(tid("staff-add"))
        self.wait_present(tid("staff-form"), "the new-account form")
        self.driver.type(tid("staff-form-name"), NEW_STAFF["name"])
        self.driver.type(tid("staff-form-login"), NEW_STAFF["login"])
        self.driver.type(tid("staff-form-password"), NEW_STAFF["login"] + "12")
        self.wait_present(tid("staff-form", " [aria-invalid=\"true\"]"), "the password rule to show")
        self.driver.type(tid("staff-form-password"), NEW_STAFF["password"])
        self.driver.type(tid("staff-form-repeat"), NEW_STAFF["password"])
        self.driver.type(tid("staff-form-phone"), "+998 93 111 22 33")
        wait_until("the form to be ready to submit", lambda: self.attr(tid("staff-form-submit"), "disabled") is None)

    def create_staff(self):
        self.driver.click(tid("staff-form-submit"))
        self.wait_absent(tid("staff-form"), "the form to close")
        wait_until("the new account appended",
                   lambda: NEW_STAFF["name"] in (self.texts(tid("staff-row")) or [""])[-1])
        self.wait_text(tid("module-toast"), f"Xodim qo'shildi: {NEW_STAFF['name']}")

    def new_staff_signs_in(self):
        self.driver.click(tid("logout"))
        self.driver.click(tid("logout-question-confirm"))
        self.sign_in(NEW_STAFF["login"], NEW_STAFF["password"])
        self.wait_signed_in()
        self.wait_text(tid("role-label"), "Kassir / xodim")
        for section in ("employees", "reports"):
            self.check(f"no {section} section for staff", not self.present(tid(f"nav-{section}")))
        self.driver.click(tid("nav-settings"))
        self.wait_present(tid("settings-info"), "the facts card")
        wait_until("the facts loaded", lambda: NEW_PHONE in (self.text(tid("settings-phone")) or ""))
        self.check("no phone edit for staff", not self.present(tid("settings-phone-edit")))
        output = "\n".join(self.program_output())
        self.check("the new password is nowhere in the program's log", NEW_STAFF["password"] not in output)
