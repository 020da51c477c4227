import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { SessionEnded } from "../src/ipc";
import type { Scenario } from "./bridge";
import { SHELL_ANSWERS, apiError, sessionFor } from "./fixtures";
import { SIZES, shot, startHarness, type Harness } from "./harness";
import { emit } from "./steps";

let harness: Harness;

beforeAll(async () => {
  harness = await startHarness();
});

afterAll(async () => {
  await harness?.close();
});

const byTestId = (page: Page, id: string) => page.getByTestId(id);

/** The platform ended the session before its time, or at it. */
const ENDED: SessionEnded = { timeUp: false };
const TIME_UP: SessionEnded = { timeUp: true };

async function calls(page: Page) {
  return page.evaluate(() => window.__e2e.calls);
}

/** Notes, as React's DOM code is evaluated, the commands the page has sent by then. Runs in the page first. */
function noteCommandsAtReact() {
  const seen = window as unknown as { commandsAtReact: string[] | null; __REACT_DEVTOOLS_GLOBAL_HOOK__: unknown };
  seen.commandsAtReact = null;
  seen.__REACT_DEVTOOLS_GLOBAL_HOOK__ = {
    supportsFiber: true,
    isDisabled: false,
    renderers: new Map(),
    inject: () => {
      seen.commandsAtReact = window.__e2e.calls.map((c) => c.cmd);
      return 1;
    },
    checkDCE: () => {},
    onScheduleFiberRoot: () => {},
    onCommitFiberRoot: () => {},
    onCommitFiberUnmount: () => {},
    onPostCommitFiberRoot: () => {},
  };
}

describe("the start", () => {
  it("sends its first commands before React's code is evaluated", async () => {
    const page = await harness.open({ ...SHELL_ANSWERS, restore_session: { ok: null } }, SIZES[0], noteCommandsAtReact);
    await byTestId(page, "login-screen").waitFor();
    expect(await page.evaluate(() => (window as unknown as { commandsAtReact: string[] | null }).commandsAtReact)).toEqual([
      "app_info",
      "restore_session",
    ]);
    await page.close();
  });
});

describe("sign-in", () => {
  it.each(SIZES)("signs in from the form and shows the shell at $width×$height", async (size) => {
    const session = sessionFor("MANAGER");
    const scenario: Scenario = {
      ...SHELL_ANSWERS,
      restore_session: { ok: null },
      login: { ok: session },
    };
    const page = await harness.open(scenario, size);

    await expect.poll(() => page.evaluate(() => document.documentElement.dataset.appInfo)).toBe("ready");
    const loginField = page.getByLabel("Login", { exact: true });
    await loginField.waitFor();
    expect(await loginField.evaluate((el) => el === document.activeElement)).toBe(true);
    expect(await byTestId(page, "api-base-url").textContent()).toBe("api.tavrena.uz");
    await shot(page, "login");

    await loginField.fill("  sayqal-kassa ");
    await page.getByLabel("Parol", { exact: true }).fill("maxfiy parol");
    await byTestId(page, "login-submit").click();

    await expect.poll(() => byTestId(page, "restaurant-name").textContent()).toBe("Sayqal Osh Markazi");
    expect(await byTestId(page, "role-label").textContent()).toBe("Restoran rahbari");
    expect(await byTestId(page, "open-state").textContent()).toBe("Ishlayapti");
    expect(await byTestId(page, "sse-status").textContent()).toBe("Jonli aloqa ulandi");
    expect((await calls(page)).find((c) => c.cmd === "login")?.args).toEqual({
      login: "sayqal-kassa",
      password: "maxfiy parol",
    });

    // The compact rule, measured in a real layout.
    const sidebar = await byTestId(page, "sidebar").boundingBox();
    expect(sidebar?.width).toBe(size.width < 1200 ? 72 : 240);
    expect(await page.locator("[data-testid^=nav-]").count()).toBe(6);

    // The body font is the web font, not a fallback.
    expect(await page.evaluate(() => document.fonts.check("15px 'Golos Text'"))).toBe(true);
    await shot(page, "shell-dashboard");
  });

  it("keeps the login and shows the reason after a wrong password", async () => {
    const scenario: Scenario = {
      ...SHELL_ANSWERS,
      restore_session: { ok: null },
      login: {
        error: apiError("unauthorized", "Login yoki parol noto'g'ri.", 401),
        emit: [["session:expired", ENDED]],
      },
    };
    const page = await harness.open(scenario);
    await page.getByLabel("Login", { exact: true }).fill("sayqal-kassa");
    await page.getByLabel("Parol", { exact: true }).fill("notogri");
    await byTestId(page, "login-submit").click();

    await expect.poll(() => byTestId(page, "login-server-error").textContent()).toBe("Login yoki parol noto'g'ri.");
    expect(await page.getByLabel("Login", { exact: true }).inputValue()).toBe("sayqal-kassa");
    expect(await page.getByLabel("Parol", { exact: true }).inputValue()).toBe("");
    // The 401 also ends the (never started) session; the error stays in front.
    expect(await byTestId(page, "login-expired").count()).toBe(0);
    // One message only, and the password is typed again at once.
    expect(await page.locator("#password-error").count()).toBe(0);
    expect(await page.evaluate(() => document.activeElement?.id)).toBe("password");
    await shot(page, "login-wrong-password");

    // Enter after a look at the password signs in; it does not hide it again.
    await page.keyboard.type("togri parol");
    await page.getByRole("button", { name: "Parolni ko'rsatish" }).click();
    await page.keyboard.press("Enter");
    await expect
      .poll(async () => (await calls(page)).filter((c) => c.cmd === "login").map((c) => c.args["password"]))
      .toEqual(["notogri", "togri parol"]);
    expect(await page.getByLabel("Parol", { exact: true }).getAttribute("type")).toBe("text");
  });
});

describe("restore at start", () => {
  it("shows the plain form when no session is kept", async () => {
    const page = await harness.open({ ...SHELL_ANSWERS, restore_session: { ok: null } });
    await byTestId(page, "login-submit").waitFor();
    expect(await byTestId(page, "login-expired").count()).toBe(0);
    expect(await byTestId(page, "login-checking").count()).toBe(0);
  });

  it("shows the expired box when the kept session was refused", async () => {
    const page = await harness.open({ ...SHELL_ANSWERS, restore_session: { error: apiError("noSession") } });
    await byTestId(page, "login-expired").waitFor();
    expect(await byTestId(page, "login-submit").isVisible()).toBe(true);
  });

  it("offers a retry when the platform cannot be reached, and retries on request", async () => {
    const page = await harness.open({
      ...SHELL_ANSWERS,
      restore_session: [{ error: apiError("network") }, { ok: sessionFor("STAFF") }],
    });
    const panel = byTestId(page, "login-unverified");
    await panel.waitFor();
    expect(await panel.textContent()).toContain("Internet aloqasini tekshiring.");
    await shot(page, "login-unverified");

    await page.getByRole("button", { name: "Qayta urinish" }).click();
    await byTestId(page, "topbar").waitFor();
    expect(await page.locator("[data-testid^=nav-]").count()).toBe(4);
  });
});

describe("session end", () => {
  it.each(
    SIZES.flatMap((size) => [
      { ...size, ended: ENDED, body: "Server bu sessiyani yakunladi. Davom etish uchun qayta kiring." },
      { ...size, ended: TIME_UP, body: "Xavfsizlik uchun sessiya 8 soatdan keyin yopiladi. Davom etish uchun qayta kiring." },
    ]),
  )("returns to the login screen saying why the session ended ($ended) at $width×$height", async ({ width, height, ended, body }) => {
    // Seven minutes into an eight-hour session, or at its end.
    const hoursLeft = ended.timeUp ? 0 : 8 - 7 / 60;
    const page = await harness.open({ ...SHELL_ANSWERS, restore_session: { ok: sessionFor("MANAGER", hoursLeft) } }, { width, height });
    await byTestId(page, "topbar").waitFor();

    await emit(page, "session:expired", ended);
    const box = byTestId(page, "login-expired");
    await box.waitFor();
    expect(await byTestId(page, "topbar").count()).toBe(0);
    expect(await box.textContent()).toBe(`Sessiya tugadi${body}`);
    expect(await box.isVisible()).toBe(true);
    await shot(page, ended.timeUp ? "login-expired-time-up" : "login-expired");
  });

  it("signs out through the confirmation and lands on the plain form", async () => {
    const page = await harness.open({
      ...SHELL_ANSWERS,
      restore_session: { ok: sessionFor("MANAGER") },
      // The platform session had already ended: the native side reports the
      // expiry while the sign-out is under way.
      logout: { ok: null, emit: [["session:expired", ENDED]] },
    });
    await byTestId(page, "logout").click();
    await shot(page, "shell-signout-confirm");
    await byTestId(page, "logout-question-confirm").click();
    await byTestId(page, "login-submit").waitFor();
    expect(await byTestId(page, "login-expired").count()).toBe(0);
  });

  it("signs out from the profile tab through the sign-out question", async () => {
    const page = await harness.open({ ...SHELL_ANSWERS, restore_session: { ok: sessionFor("STAFF") } }, SIZES[1]);
    await byTestId(page, "nav-settings").click();
    await byTestId(page, "settings-tabs-profile").click();
    await byTestId(page, "settings-logout").click();
    const dialog = page.getByRole("dialog", { name: "Tizimdan chiqasizmi?" });
    await dialog.waitFor();
    // It opens on its cancel button: an Enter out of habit keeps the desk signed in.
    expect(await page.evaluate(() => document.activeElement?.getAttribute("data-testid"))).toBe("logout-question-cancel");
    await shot(page, "settings-profile-logout");

    await byTestId(page, "logout-question-confirm").click();
    await byTestId(page, "login-submit").waitFor();
    expect((await calls(page)).filter((c) => c.cmd === "logout")).toHaveLength(1);
  });
});
