import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { AppInfo } from "../ipc";
import { apiFailure, deferred, installFakeShell } from "../test/fakeShell";
import { APP_INFO, session } from "../test/fixtures";
import { LoginScreen } from "./LoginScreen";
import { SessionProvider, useSession } from "./SessionProvider";
import { validateLogin } from "./validateLogin";
import { flush, settle, tick } from "../test/act";

describe("validateLogin", () => {
  it.each([
    ["", "", { login: "Loginni kiriting.", password: "Parolni kiriting." }],
    ["   ", "x", { login: "Loginni kiriting." }],
    ["kassa", "   ", {}],
    ["a".repeat(64), "p", {}],
    [` ${"a".repeat(64)} `, "p", {}],
    ["a".repeat(65), "p", { login: "Login 64 belgidan oshmasin." }],
    ["kassa", "p".repeat(128), {}],
    ["kassa", "p".repeat(129), { password: "Parol 128 belgidan oshmasin." }],
    // Counted in UTF-16 code units: 33 emoji are 66 units.
    ["😀".repeat(33), "p", { login: "Login 64 belgidan oshmasin." }],
  ])("%j / %j", (login, password, expected) => {
    expect(validateLogin(login, password)).toEqual(expected);
  });
});

/** The login screen as the app shows it, fed by the real provider. */
function Screen({ appInfo = APP_INFO }: { appInfo?: AppInfo }) {
  const { state, retryRestore } = useSession();
  if (state.kind === "signedIn") return <p>signed in</p>;
  return <LoginScreen state={state} appInfo={appInfo} onRetry={retryRestore} />;
}

async function showForm(answers: Record<string, unknown> = {}) {
  const shell = installFakeShell({ restore_session: null, ...answers });
  render(
    <SessionProvider>
      <Screen />
    </SessionProvider>,
  );
  await flush();
  return shell;
}

const loginField = () => screen.getByLabelText<HTMLInputElement>("Login");
const passwordField = () => screen.getByLabelText<HTMLInputElement>("Parol");

async function submit(login: string, password: string) {
  fireEvent.change(loginField(), { target: { value: login } });
  fireEvent.change(passwordField(), { target: { value: password } });
  await settle(() => fireEvent.click(screen.getByTestId("login-submit")));
}

describe("LoginScreen form", () => {
  it("focuses the login field once signed out", async () => {
    await showForm();
    expect(loginField()).toHaveFocus();
  });

  it("shows both field errors on an empty submit and sends nothing", async () => {
    const shell = await showForm();
    expect(screen.queryByText("Loginni kiriting.")).not.toBeInTheDocument();
    await submit("  ", "");
    expect(screen.getByText("Loginni kiriting.")).toHaveAttribute("id", "login-error");
    expect(screen.getByText("Parolni kiriting.")).toHaveAttribute("id", "password-error");
    expect(loginField()).toHaveAttribute("aria-invalid", "true");
    expect(shell.calls("login")).toEqual([]);

    // From then on the errors follow the typing.
    fireEvent.change(loginField(), { target: { value: "kassa" } });
    expect(screen.queryByText("Loginni kiriting.")).not.toBeInTheDocument();
    expect(screen.getByText("Parolni kiriting.")).toBeInTheDocument();
  });

  it("sends the trimmed login and the password as typed, spaces included", async () => {
    const shell = await showForm({ login: session() });
    await submit("  sayqal-kassa ", "   ");
    expect(shell.calls("login")).toEqual([{ login: "sayqal-kassa", password: "   " }]);
    expect(screen.getByText("signed in")).toBeInTheDocument();
  });

  it("is busy while the check runs", async () => {
    const answer = deferred();
    await showForm({ login: () => answer.promise });
    await submit("kassa", "parol");
    const button = screen.getByTestId("login-submit");
    expect(button).toBeDisabled();
    expect(button).toHaveTextContent("Tekshirilmoqda…");
    expect(loginField()).toBeDisabled();
    expect(passwordField()).toBeDisabled();
    await settle(() => answer.reject({ kind: "server" }));
    expect(button).toBeEnabled();
    expect(button).toHaveTextContent("Kirish");
  });

  it.each([
    [
      "a wrong password shows the platform's message",
      apiFailure("unauthorized", { message: "Login yoki parol noto'g'ri.", status: 401 }),
      "Login yoki parol noto'g'ri.",
    ],
    ["an unreachable platform", apiFailure("network"), "Internet aloqasini tekshiring."],
    ["a refused account", apiFailure("notARestaurant", { message: "role" }), "Bu hisob restoran paneli uchun emas."],
    [
      "a switched-off restaurant",
      apiFailure("restaurantSwitchedOff"),
      "Restoran Markaziy Admin tomonidan o'chirilgan. Ular bilan bog'laning.",
    ],
    ["a rejected form", apiFailure("invalid", { message: "Login 64 belgidan oshmasin." }), "Login 64 belgidan oshmasin."],
    ["the shell's own refusal", () => Promise.reject("invalid args for login"), "Server kutilmagan javob qaytardi."],
    [
      "a rate limit without a wait",
      apiFailure("rateLimited", { retryAfterSeconds: 0 }),
      "Juda ko'p urinish. Birozdan keyin qayta urining.",
    ],
    [
      "a desktop without a password keyring",
      apiFailure("keyringUnavailable"),
      "Kompyuterda parollarni saqlash xizmati (keyring) ishlamayapti, shuning uchun kirish saqlanmadi. gnome-keyring yoki KeePassXC o'rnating va qayta kiring.",
    ],
  ])("%s", async (_, answer, text) => {
    await showForm({ login: answer });
    await submit("kassa", "parol");
    expect(screen.getByTestId("login-server-error")).toHaveTextContent(new RegExp(`^${text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}$`));
    expect(loginField().value).toBe("kassa");
    expect(passwordField().value).toBe("");
    expect(screen.getByTestId("login-submit")).toBeEnabled();
    // The refusal is the only message, and the password is typed again.
    expect(screen.getAllByText(/./, { selector: ".text-danger" }).map((e) => e.textContent)).toEqual([
      screen.getByTestId("login-server-error").textContent,
    ]);
    expect(passwordField()).not.toHaveAttribute("aria-invalid");
    expect(passwordField()).toHaveFocus();
  });

  it("keeps the focus in the password field when the eye shows or hides it", async () => {
    await showForm();
    fireEvent.change(passwordField(), { target: { value: "parol" } });
    loginField().focus();
    const eye = screen.getByRole("button", { name: "Parolni ko'rsatish" });
    fireEvent.click(eye);
    expect(passwordField()).toHaveAttribute("type", "text");
    expect(passwordField()).toHaveFocus();
    fireEvent.click(screen.getByRole("button", { name: "Parolni yashirish" }));
    expect(passwordField()).toHaveAttribute("type", "password");
    expect(passwordField()).toHaveFocus();
  });

  it("shows the field errors again at the next empty submit after a refusal", async () => {
    await showForm({ login: apiFailure("unauthorized", { message: "Login yoki parol noto'g'ri." }) });
    await submit("kassa", "parol");
    await settle(() => fireEvent.click(screen.getByTestId("login-submit")));
    expect(screen.getByText("Parolni kiriting.")).toBeInTheDocument();
  });

  it("counts a rate limit's wait down once a second with the button disabled", async () => {
    await showForm({ login: apiFailure("rateLimited", { retryAfterSeconds: 30, status: 429 }) });
    vi.useFakeTimers();
    await submit("kassa", "parol");
    const line = screen.getByTestId("login-server-error");
    const button = screen.getByTestId("login-submit");
    expect(line).toHaveTextContent("Juda ko'p urinish. 30 soniyadan keyin qayta urining. (30 s)");
    expect(button).toBeDisabled();

    tick(1_000);
    expect(line).toHaveTextContent("(29 s)");
    for (let i = 0; i < 28; i++) tick(1_000);
    expect(line).toHaveTextContent("(1 s)");
    expect(button).toBeDisabled();
    tick(1_000);
    expect(line).toHaveTextContent(/^Juda ko'p urinish\. 30 soniyadan keyin qayta urining\.$/);
    expect(button).toBeEnabled();
  });

  it.each([
    ["its time was up", { timeUp: true }, "Xavfsizlik uchun sessiya 8 soatdan keyin yopiladi. Davom etish uchun qayta kiring."],
    ["before its time", { timeUp: false }, "Server bu sessiyani yakunladi. Davom etish uchun qayta kiring."],
    ["without a word of why", null, "Server bu sessiyani yakunladi. Davom etish uchun qayta kiring."],
  ])("says the platform ended the session when it did so %s", async (_, ended, body) => {
    const shell = await showForm({ restore_session: session() });
    expect(screen.getByText("signed in")).toBeInTheDocument();
    await settle(() => shell.emit("session:expired", ended));
    const box = screen.getByTestId("login-expired");
    expect(box).toHaveTextContent("Sessiya tugadi");
    expect(box).toHaveTextContent(body);
    if (body.includes("8 soat")) return;
    expect(box).not.toHaveTextContent("8 soat");
  });

  it("keeps the expired box hidden while a server error is shown", async () => {
    // The 401 of a failed sign-in also ends the session on the native side.
    const shell = await showForm({
      restore_session: apiFailure("noSession"),
      login: () => {
        shell.emit("session:expired");
        return Promise.reject({ kind: "unauthorized", message: "Login yoki parol noto'g'ri." });
      },
    });
    expect(screen.getByTestId("login-expired")).toHaveTextContent("Sessiya tugadi");
    await submit("kassa", "parol");
    expect(screen.queryByTestId("login-expired")).not.toBeInTheDocument();
    expect(screen.getByTestId("login-server-error")).toBeInTheDocument();
  });

  it("shows and hides the password", async () => {
    await showForm();
    const toggle = screen.getByRole("button", { name: "Parolni ko'rsatish" });
    expect(passwordField()).toHaveAttribute("type", "password");
    fireEvent.click(toggle);
    expect(passwordField()).toHaveAttribute("type", "text");
    expect(screen.getByRole("button", { name: "Parolni yashirish" })).toHaveAttribute("aria-pressed", "true");
  });
});

describe("LoginScreen panels", () => {
  it("shows the check under way, and no form", () => {
    installFakeShell({ restore_session: () => new Promise(() => {}) });
    render(
      <SessionProvider>
        <Screen />
      </SessionProvider>,
    );
    expect(screen.getByTestId("login-checking")).toHaveTextContent("Saqlangan sessiya tekshirilmoqda…");
    expect(screen.queryByTestId("login-submit")).not.toBeInTheDocument();
  });

  it("shows why the session could not be checked and retries on request", async () => {
    const shell = installFakeShell({ restore_session: apiFailure("notARestaurant") });
    render(
      <SessionProvider>
        <Screen />
      </SessionProvider>,
    );
    await flush();
    const panel = screen.getByTestId("login-unverified");
    expect(panel).toHaveTextContent("Server bilan bog'lanib bo'lmadi. Internetni tekshirib, qayta urining.");
    expect(panel).toHaveTextContent("Bu hisob restoran paneli uchun emas.");
    expect(screen.queryByTestId("login-submit")).not.toBeInTheDocument();

    shell.answer("restore_session", null);
    await settle(() => fireEvent.click(screen.getByRole("button", { name: "Qayta urinish" })));
    expect(shell.calls("restore_session")).toHaveLength(2);
    expect(screen.getByTestId("login-submit")).toBeInTheDocument();
  });

  it.each([
    [APP_INFO, "api.tavrena.uz", "Versiya 0.2.7"],
    [{ ...APP_INFO, version: "", apiBaseUrl: "" }, "—", null],
  ])("names the server and the version: %j", async (appInfo, server, version) => {
    installFakeShell({ restore_session: null });
    render(
      <SessionProvider>
        <Screen appInfo={appInfo} />
      </SessionProvider>,
    );
    await flush();
    expect(screen.getByTestId("api-base-url")).toHaveTextContent(server);
    if (version) {
      expect(screen.getByText(version)).toBeInTheDocument();
      expect(screen.getByTestId("app-version")).toHaveTextContent("0.2.7");
    } else {
      expect(screen.queryByTestId("app-version")).not.toBeInTheDocument();
      expect(screen.queryByText(/^Versiya/)).not.toBeInTheDocument();
    }
  });
});
