import { act, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import App, { DEFAULT_APP_INFO } from "./App";
import { sendStartCommands } from "./ipc/startup";
import { mountRoot } from "./Root";
import { SessionProvider } from "./session/SessionProvider";
import { apiFailure, deferred, installFakeShell } from "./test/fakeShell";
import { APP_INFO, panel, session } from "./test/fixtures";
import { flush, settle } from "./test/act";

function renderApp() {
  return render(
    <SessionProvider>
      <App />
    </SessionProvider>,
  );
}

describe("App", () => {
  it("asks app_info once and marks the page ready once its answer is shown", async () => {
    const info = deferred();
    const shell = installFakeShell({ app_info: () => info.promise, restore_session: null });
    renderApp();
    await flush();
    expect(document.documentElement.dataset.appInfo).toBeUndefined();
    expect(screen.getByTestId("api-base-url")).toHaveTextContent("—");

    await settle(() => info.resolve(APP_INFO));
    expect(document.documentElement.dataset.appInfo).toBe("ready");
    expect(screen.getByTestId("api-base-url")).toHaveTextContent("api.tavrena.uz");
    expect(shell.calls("app_info")).toEqual([{}]);
  });

  it("keeps the defaults and marks the page failed when app_info fails", async () => {
    installFakeShell({ app_info: apiFailure("malformed"), restore_session: null });
    renderApp();
    await flush();
    expect(document.documentElement.dataset.appInfo).toBe("failed");
    expect(screen.getByTestId("login-screen")).toBeInTheDocument();
    expect(screen.queryByTestId("app-version")).not.toBeInTheDocument();
    expect(DEFAULT_APP_INFO).toEqual({ version: "", apiBaseUrl: "", updaterEnabled: false, debug: false });
  });

  it("shows the shell while signed in and the login screen otherwise", async () => {
    const shell = installFakeShell({
      app_info: APP_INFO,
      restore_session: session(),
      get_restaurant_state: panel(),
      get_connection_status: { online: true, sse: "connected", lastSuccessAt: null, lastErrorKind: null },
    });
    renderApp();
    expect(screen.getByTestId("login-checking")).toBeInTheDocument();
    await flush();
    expect(screen.getByTestId("topbar")).toBeInTheDocument();
    expect(screen.queryByTestId("login-screen")).not.toBeInTheDocument();
    act(() => shell.emit("session:expired"));
    expect(screen.getByTestId("login-expired")).toBeInTheDocument();
  });
});

describe("mountRoot", () => {
  it('stops with "#root missing" without its element', () => {
    const doc = document.implementation.createHTMLDocument("x");
    expect(() => mountRoot(doc)).toThrow("#root missing");
  });

  it("takes the answers of app_info and restore_session sent before it, and asks for neither again", async () => {
    const shell = installFakeShell({ app_info: APP_INFO, restore_session: null });
    const doc = document.implementation.createHTMLDocument("x");
    const host = doc.createElement("div");
    host.id = "root";
    doc.body.append(host);
    await settle(() => {
      sendStartCommands();
      mountRoot(doc);
      // Nothing is drawn yet, and both are already on their way.
      expect(host.childElementCount).toBe(0);
      expect(shell.calls("app_info")).toEqual([{}]);
      expect(shell.calls("restore_session")).toEqual([{}]);
    });
    expect(host.querySelector("[data-testid=login-screen]")).not.toBeNull();
    expect(document.documentElement.dataset.appInfo).toBe("ready");
    // The screens took the answers already asked for instead of asking again.
    expect(shell.calls("app_info")).toEqual([{}]);
    expect(shell.calls("restore_session")).toEqual([{}]);
  });

  it("renders the interface and keeps the browser's own menu and file drops away", async () => {
    installFakeShell({ app_info: APP_INFO, restore_session: null });
    const doc = document.implementation.createHTMLDocument("x");
    const host = doc.createElement("div");
    host.id = "root";
    doc.body.append(host);
    await settle(() => mountRoot(doc));
    expect(host.querySelector("[data-testid=login-screen]")).not.toBeNull();
    for (const type of ["contextmenu", "dragover", "drop"]) {
      const event = new Event(type, { cancelable: true, bubbles: true });
      host.dispatchEvent(event);
      expect(event.defaultPrevented).toBe(true);
    }
  });
});
