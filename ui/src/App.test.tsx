import { afterEach, describe, expect, it, vi } from "vitest";
import { render, screen, waitFor } from "@testing-library/react";
import App from "./App";
import type { TavrenaInternals } from "./ipc/bridge";

function installShell(invoke: TavrenaInternals["invoke"]) {
  const spy = vi.fn(invoke);
  Object.defineProperty(window, "__TAVRENA_INTERNALS__", {
    value: Object.freeze({ invoke: spy, listen: () => 1, unlisten: () => {} }),
    configurable: true,
  });
  return spy;
}

afterEach(() => {
  Reflect.deleteProperty(window, "__TAVRENA_INTERNALS__");
  delete document.documentElement.dataset.appInfo;
});

describe("App", () => {
  it("shows the loading text, then the version and API address from app_info", async () => {
    let answer!: (v: unknown) => void;
    const spy = installShell(() => new Promise((resolve) => (answer = resolve)));

    render(<App />);
    expect(screen.getByText("Yuklanmoqda…")).toBeInTheDocument();
    expect(document.documentElement.dataset.appInfo).toBeUndefined();
    expect(spy).toHaveBeenCalledWith("app_info", {});

    answer({ version: "0.2.7", apiBaseUrl: "https://api.tavrena.example", updaterEnabled: true, debug: false });

    expect(await screen.findByTestId("app-version")).toHaveTextContent(/^0\.2\.7$/);
    expect(screen.getByTestId("api-base-url")).toHaveTextContent(/^https:\/\/api\.tavrena\.example$/);
    expect(screen.getByText("Versiya")).toBeInTheDocument();
    expect(screen.getByText("API manzili")).toBeInTheDocument();
    expect(screen.queryByText("Yuklanmoqda…")).not.toBeInTheDocument();
    await waitFor(() => expect(document.documentElement.dataset.appInfo).toBe("ready"));
  });

  it("shows the message of an error record and marks the page failed", async () => {
    installShell(() =>
      Promise.reject({ kind: "internal", message: "Sozlamalar o'qilmadi", status: null, retryAfterSeconds: null }),
    );
    render(<App />);
    expect(await screen.findByRole("alert")).toHaveTextContent("Sozlamalar o'qilmadi");
    expect(screen.queryByTestId("app-version")).not.toBeInTheDocument();
    await waitFor(() => expect(document.documentElement.dataset.appInfo).toBe("failed"));
  });

  it("shows \"bridge unavailable\" when there is no shell", async () => {
    render(<App />);
    expect(await screen.findByRole("alert")).toHaveTextContent("bridge unavailable");
    await waitFor(() => expect(document.documentElement.dataset.appInfo).toBe("failed"));
  });
});
