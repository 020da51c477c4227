import { act, fireEvent, render, screen } from "@testing-library/react";
import { beforeAll, describe, expect, it, vi } from "vitest";
import { UpdateProvider, useUpdates } from "../updates/UpdateProvider";
import { renderWithBoard } from "../test/board";
import { APP_INFO, session } from "../test/fixtures";
import { preloadScreens, settingsTabs } from "./sections";
import { SettingsScreen } from "./SettingsScreen";

// The tabs are read after the first paint, as the page does once it has started.
beforeAll(() => preloadScreens());

function AskForUpdates() {
  const { requestFocus, focusRequested } = useUpdates();
  return (
    <button data-testid="ask" data-requested={focusRequested} onClick={requestFocus}>
      ask
    </button>
  );
}

// The restaurant tab reads the board and the session; its loads are left unanswered.
const show = (ui: React.ReactNode) =>
  renderWithBoard(
    <UpdateProvider>
      <AskForUpdates />
      {ui}
    </UpdateProvider>,
    { settings_profile: () => new Promise(() => {}), settings_tariff: () => new Promise(() => {}) },
  );

const checked = () => screen.getAllByRole("radio").find((r) => r.getAttribute("aria-checked") === "true");

describe("SettingsScreen", () => {
  it("opens on the restaurant tab and switches tabs", () => {
    show(<SettingsScreen session={session()} appInfo={APP_INFO} askSignOut={vi.fn()} tabs={settingsTabs("MANAGER")} />);
    expect(screen.getAllByRole("radio").map((r) => r.dataset["testid"])).toEqual([
      "settings-tabs-restaurant",
      "settings-tabs-printing",
      "settings-tabs-app",
      "settings-tabs-profile",
      "settings-tabs-journal",
    ]);
    expect(checked()).toHaveAttribute("data-testid", "settings-tabs-restaurant");
    expect(screen.getByTestId("settings-restaurant")).toBeInTheDocument();
    fireEvent.click(screen.getByTestId("settings-tabs-profile"));
    expect(screen.getByTestId("settings-profile")).toBeInTheDocument();
    expect(screen.queryByTestId("settings-restaurant")).not.toBeInTheDocument();
  });

  it("answers the updater's request for focus with the app tab, and clears it", () => {
    show(<SettingsScreen session={session()} appInfo={APP_INFO} askSignOut={vi.fn()} tabs={settingsTabs("MANAGER")} />);
    act(() => screen.getByTestId("ask").click());
    expect(checked()).toHaveAttribute("data-testid", "settings-tabs-app");
    expect(screen.getByTestId("settings-app")).toBeInTheDocument();
    expect(screen.getByTestId("ask")).toHaveAttribute("data-requested", "false");
  });

  it("starts on the app tab when the request came before it opened", () => {
    function Later() {
      const { focusRequested } = useUpdates();
      return <span data-testid="flag">{String(focusRequested)}</span>;
    }
    const { rerender } = render(
      <UpdateProvider>
        <AskForUpdates />
        <Later />
      </UpdateProvider>,
    );
    act(() => screen.getByTestId("ask").click());
    expect(screen.getByTestId("flag")).toHaveTextContent("true");
    rerender(
      <UpdateProvider>
        <AskForUpdates />
        <Later />
        <SettingsScreen session={session()} appInfo={APP_INFO} askSignOut={vi.fn()} tabs={settingsTabs("MANAGER")} />
      </UpdateProvider>,
    );
    expect(checked()).toHaveAttribute("data-testid", "settings-tabs-app");
    expect(screen.getByTestId("flag")).toHaveTextContent("false");
  });
});

describe("useUpdates", () => {
  it("refuses to work outside its provider", () => {
    function Lost() {
      useUpdates();
      return null;
    }
    expect(() => render(<Lost />)).toThrow("useUpdates outside UpdateProvider");
  });
});
