import { fireEvent, render, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { SessionProvider } from "../session/SessionProvider";
import { flush, settle } from "../test/act";
import { renderWithBoard } from "../test/board";
import { apiFailure, deferred, installFakeShell } from "../test/fakeShell";
import { panel, restaurantProfile, session, tariffFields } from "../test/fixtures";
import { JournalTab } from "./JournalTab";
import { RestaurantSettingsTab } from "./RestaurantTab";
import type { TariffState } from "../ipc";

const PROFILE = restaurantProfile();

const TARIFF: TariffState = {
  source: "ZONE",
  current: tariffFields({ fixedFee: 15000 }),
  proposals: Array.from({ length: 7 }, (_, i) => ({
    id: `p${i}`,
    status: i === 0 ? "PENDING" : "REJECTED",
    note: null,
    decisionNote: i === 1 ? "Juda qimmat" : null,
    createdAt: "2025-05-14T04:05:00Z",
    decidedAt: null,
  })),
  zoneActive: true,
};

function renderTab(manager: boolean, answers: Record<string, unknown> = {}) {
  const notify = vi.fn();
  const view = renderWithBoard(<RestaurantSettingsTab manager={manager} notify={notify} />, {
    restore_session: session(manager ? "MANAGER" : "STAFF"),
    settings_profile: PROFILE,
    settings_tariff: TARIFF,
    ...answers,
  });
  return { ...view, notify };
}

describe("RestaurantSettingsTab", () => {
  it("shows the facts, the tariff and the board's open state; a manager may edit the phone", async () => {
    renderTab(true);
    await flush();
    const info = screen.getByTestId("settings-info");
    expect(info).toHaveTextContent("Sayqal Osh Markazi");
    expect(info).toHaveTextContent("9 000 so'm");
    expect(info).toHaveTextContent("Ulangan");
    expect(info).not.toHaveTextContent("Tavsif");
    expect(screen.getByTestId("settings-phone-edit")).toBeInTheDocument();
    const tariff = screen.getByTestId("settings-tariff");
    expect(tariff).toHaveTextContent("Hudud tarifi");
    expect(tariff).toHaveTextContent("Belgilangan narx15 000 so'm");
    expect(within(screen.getByTestId("settings-proposals")).getAllByRole("listitem")).toHaveLength(5);
    expect(tariff).toHaveTextContent("14/05, 09:05 · Juda qimmat");
    expect(screen.getByTestId("settings-open-state-OPEN")).toHaveAttribute("aria-checked", "true");
  });

  it("staff see no phone edit and may still switch the state", async () => {
    const { shell } = renderTab(false, { settings_set_open_state: panel({ openState: "PAUSED" }) });
    await flush();
    expect(screen.queryByTestId("settings-phone-edit")).not.toBeInTheDocument();
    const reads = shell.calls("get_restaurant_state").length;
    shell.answer("get_restaurant_state", panel({ openState: "PAUSED" }));
    fireEvent.click(screen.getByTestId("settings-open-state-PAUSED"));
    await flush();
    expect(shell.calls("settings_set_open_state")).toEqual([{ openState: "PAUSED" }]);
    // The switch follows the board's reload, not the click.
    await flush();
    expect(shell.calls("get_restaurant_state").length).toBeGreaterThan(reads);
    expect(screen.getByTestId("settings-open-state-PAUSED")).toHaveAttribute("aria-checked", "true");
  });

  it("closing asks first; picking the current state or cancelling sends nothing", async () => {
    const answer = deferred();
    const { shell, notify } = renderTab(true, { settings_set_open_state: () => answer.promise });
    await flush();
    fireEvent.click(screen.getByTestId("settings-open-state-OPEN"));
    fireEvent.click(screen.getByTestId("settings-open-state-CLOSED"));
    expect(screen.getByTestId("settings-close-confirm")).toHaveTextContent("Restoranni Offline qilasizmi?");
    fireEvent.click(screen.getByText("Bekor qilish"));
    expect(screen.queryByTestId("settings-close-confirm")).not.toBeInTheDocument();
    expect(shell.calls("settings_set_open_state")).toEqual([]);

    fireEvent.click(screen.getByTestId("settings-open-state-CLOSED"));
    fireEvent.click(screen.getByTestId("settings-close-confirm-confirm"));
    expect(screen.getByTestId("settings-close-confirm-confirm")).toHaveTextContent("Bajarilmoqda…");
    fireEvent.click(screen.getByTestId("settings-open-state-PAUSED"));
    await settle(() => answer.resolve(panel({ openState: "CLOSED" })));
    expect(shell.calls("settings_set_open_state")).toEqual([{ openState: "CLOSED" }]);
    expect(notify).toHaveBeenCalledWith("Holat o'zgardi: Offline", "success");
    expect(screen.queryByTestId("settings-close-confirm")).not.toBeInTheDocument();
  });

  it("a refused change keeps the confirmation open and says why", async () => {
    const { notify } = renderTab(true, { settings_set_open_state: apiFailure("server") });
    await flush();
    fireEvent.click(screen.getByTestId("settings-open-state-CLOSED"));
    fireEvent.click(screen.getByTestId("settings-close-confirm-confirm"));
    await flush();
    expect(notify).toHaveBeenCalledWith("Serverda xatolik. Birozdan keyin qayta urining.", "danger");
    expect(screen.getByTestId("settings-close-confirm")).toBeInTheDocument();
  });

  it("the phone is saved trimmed and the answer replaces the facts; blank cannot be saved", async () => {
    const { shell, notify } = renderTab(true, {
      settings_set_phone: ({ phone }: { phone: string }) => ({ ...PROFILE, phone }),
    });
    await flush();
    fireEvent.click(screen.getByTestId("settings-phone-edit"));
    const input = screen.getByTestId("settings-phone-input");
    expect(input).toHaveValue("+998 71 200 00 00");
    fireEvent.change(input, { target: { value: "   " } });
    expect(screen.getByTestId("settings-phone-save")).toBeDisabled();
    fireEvent.change(input, { target: { value: "  +998 90 000 11 22 " } });
    fireEvent.click(screen.getByTestId("settings-phone-save"));
    await flush();
    expect(shell.calls("settings_set_phone")).toEqual([{ phone: "+998 90 000 11 22" }]);
    expect(screen.getByTestId("settings-phone")).toHaveTextContent("+998 90 000 11 22");
    expect(screen.queryByTestId("settings-phone-input")).not.toBeInTheDocument();
    expect(notify).toHaveBeenCalledWith("Telefon saqlandi", "success");
  });

  it("a refused phone keeps the edit with what was typed", async () => {
    const { notify } = renderTab(true, {
      settings_set_phone: apiFailure("invalid", { message: "Telefon 1–40 belgi bo'lsin." }),
    });
    await flush();
    fireEvent.click(screen.getByTestId("settings-phone-edit"));
    fireEvent.change(screen.getByTestId("settings-phone-input"), { target: { value: "123" } });
    fireEvent.click(screen.getByTestId("settings-phone-save"));
    await flush();
    expect(notify).toHaveBeenCalledWith("Telefon 1–40 belgi bo'lsin.", "danger");
    expect(screen.getByTestId("settings-phone-input")).toHaveValue("123");
  });

  it("a failed profile shows its error in the facts card only", async () => {
    renderTab(true, { settings_profile: apiFailure("network") });
    await flush();
    expect(screen.getByTestId("settings-info")).toHaveTextContent("Internet aloqasini tekshiring.");
    expect(screen.getByTestId("settings-tariff")).toHaveTextContent("Hudud tarifi");
  });

  it("a lost session sends the user back to sign in", async () => {
    const { probe } = renderTab(true, { settings_tariff: apiFailure("unauthorized") });
    await flush();
    expect(probe.sessionKind).toBe("signedOut");
  });
});

function renderJournal(answers: Record<string, unknown>) {
  const shell = installFakeShell({ restore_session: session(), ...answers });
  render(
    <SessionProvider>
      <JournalTab />
    </SessionProvider>,
  );
  return shell;
}

describe("JournalTab", () => {
  it("loads page after page, keeps repeated entries and shows what the rows say", async () => {
    const pages: Record<string, unknown> = {
      first: {
        entries: [
          {
            id: "a",
            at: "2025-05-14T04:05:00Z",
            actor: "Dilnoza",
            actorRole: null,
            action: "X",
            targetType: null,
            summary: "Telefon o'zgardi",
            reason: null,
          },
          { id: "b", at: "", actor: "", actorRole: null, action: "", targetType: null, summary: "Yopildi", reason: "Ta'mir" },
        ],
        nextCursor: "c..1",
      },
      "c..1": {
        entries: [{ id: "a", at: "x", actor: null, actorRole: null, action: "", targetType: null, summary: "Yana", reason: null }],
        nextCursor: null,
      },
    };
    const shell = renderJournal({ settings_audit: ({ before }: { before: string | null }) => pages[before ?? "first"] });
    expect(screen.getByTestId("settings-journal")).toHaveTextContent("Kim, qachon, nimani o'zgartirdi");
    await flush();
    let rows = screen.getAllByTestId("settings-journal-entry");
    expect(rows.map((r) => r.textContent)).toEqual(["14/05, 09:05Telefon o'zgardi · Dilnoza", "—YopildiTa'mir"]);
    fireEvent.click(screen.getByTestId("settings-journal-more"));
    await flush();
    rows = screen.getAllByTestId("settings-journal-entry");
    expect(rows).toHaveLength(3);
    expect(shell.calls("settings_audit")).toEqual([{ before: null }, { before: "c..1" }]);
    expect(screen.queryByTestId("settings-journal-more")).not.toBeInTheDocument();
  });

  it("a failed page keeps the entries and the button; an empty journal says so", async () => {
    let calls = 0;
    renderJournal({
      settings_audit: () => {
        calls += 1;
        if (calls === 2) return Promise.reject({ kind: "server", message: null, status: 500, retryAfterSeconds: null });
        return { entries: calls === 1 ? [] : [], nextCursor: calls === 1 ? "n1" : null };
      },
    });
    await flush();
    expect(screen.getByText("Jurnal bo'sh.")).toBeInTheDocument();
    fireEvent.click(screen.getByTestId("settings-journal-more"));
    await flush();
    expect(screen.getByTestId("settings-journal-error")).toHaveTextContent("Serverda xatolik.");
    expect(screen.getByTestId("settings-journal-more")).toBeEnabled();
    fireEvent.click(screen.getByTestId("settings-journal-more"));
    await flush();
    expect(screen.queryByTestId("settings-journal-error")).not.toBeInTheDocument();
  });
});
