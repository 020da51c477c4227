"""The walk's steps of signing in: the login screen, a wrong password, the manager signed in with the
live stream, the platform's 401, quitting and starting again with the session restored, signing out.
"""

from walk import LIVE_TIMEOUT_S, MANAGER, MANAGER_NAME, START_TIMEOUT_S, Walk, close_x11_window, tid, wait_until

ROLE_MANAGER_TEXT = "Restoran rahbari"
WRONG_PASSWORD_TEXT = "Login yoki parol noto'g'ri."
TEXT_EXPIRED_TITLE = "Sessiya tugadi"


class SignInSteps(Walk):
    """Signing in and out, the session in the keyring, quitting and starting again."""

    def first_start(self):
        self.check("no stored session before the first start", self.stored_session() is None)
        self.start_program()
        self.wait_present(tid("login-screen"), "the login screen")
        self.wait_present(tid("login-submit"), "the login form")
        self.check("no shell before signing in", not self.present(tid("sidebar")))

    def wrong_password(self):
        self.sign_in(MANAGER[0], "not-the-password")
        self.wait_text(tid("login-server-error"), WRONG_PASSWORD_TEXT)
        self.check("still on the login screen", self.present(tid("login-screen")))

    def manager_signs_in(self):
        self.sign_in(*MANAGER)
        self.wait_signed_in()
        self.wait_text(tid("role-label"), ROLE_MANAGER_TEXT, what="the role in the top bar")
        topbar = self.text(tid("topbar")) or ""
        self.check("the top bar names the manager", MANAGER_NAME in topbar, f"it reads {topbar!r}")
        self.check("the stored session is in the keyring", self.stored_session() is not None)
        self.wait_live()
        self.check("no order waits at start", not self.present(tid("nav-orders-badge")),
                   f"badge {self.safe(lambda: self.text(tid('nav-orders-badge')))!r}")
        self.check("no popup at start", not self.present(tid("incoming-popup")))

    def session_expires(self):
        self.platform("revoke-sessions")
        self.platform("frame", "order")
        self.wait_present(tid("login-screen"), "the login screen after the platform's 401", LIVE_TIMEOUT_S)
        self.wait_present(tid("login-expired"), "the session-expired notice")
        title = self.text(tid("login-expired")) or ""
        self.check("the notice says the session ended", TEXT_EXPIRED_TITLE in title, f"it reads {title!r}")
        # Refused long before its eight hours: the notice does not blame the time limit.
        self.check("the notice does not blame the time limit", "8 soat" not in title, f"it reads {title!r}")
        wait_until("the stored session to be dropped from the keyring", lambda: self.stored_session() is None)

    def sign_in_again(self):
        self.sign_in(*MANAGER)
        self.wait_signed_in()
        self.wait_live()
        self.check("the stored session is in the keyring again", self.stored_session() is not None)

    def quit_program(self):
        self.logins_before_restart = self.platform("count", "POST", "/api/auth/login")["count"]
        self.shot("before-quit")
        pids = self.driver.program_pids(self.args.program)
        self.check("the program runs", len(pids) == 1, f"processes: {pids}")
        close_x11_window(self.desktop.display, "Tavrena Restaurant")
        wait_until("the program to end after its window closed",
                   lambda: not self.driver.program_pids(self.args.program), START_TIMEOUT_S)
        self.driver.end_session()
        self.check("the stored session survives quitting", self.stored_session() is not None)

    def restart_restores(self):
        self.start_program()
        self.wait_signed_in()
        self.wait_text(tid("role-label"), ROLE_MANAGER_TEXT, what="the restored user's role")
        logins = self.platform("count", "POST", "/api/auth/login")["count"]
        self.check("no sign-in was needed", logins == self.logins_before_restart,
                   f"{logins - self.logins_before_restart} login request(s) after the restart")
        self.wait_live()

    def sign_out(self):
        self.driver.click(tid("logout"))
        self.driver.click(tid("logout-question-confirm"))
        self.wait_present(tid("login-screen"), "the login screen after signing out")
        self.check("no expired notice after signing out", not self.present(tid("login-expired")))
        wait_until("the stored session to be gone from the keyring", lambda: self.stored_session() is None)
        self.check("the platform session was ended", self.platform("sessions")["valid"] == 0)
        # What was still on its way as the sign-out began has been answered by now, the platform's
        # refusals among them: none of it says the session ended.
        self.check("still no expired notice once the platform ended the session", not self.present(tid("login-expired")))
