import { fireEvent, render, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { deferred } from "../test/fakeShell";
import { session } from "../test/fixtures";
import { ProfileTab } from "./ProfileTab";
import { settle } from "../test/act";

const row = (label: string) => screen.getByText(label).nextElementSibling;

describe("ProfileTab", () => {
  it("shows the user, with dashes for what is unknown", () => {
    render(<ProfileTab session={session("STAFF", { phone: null, expiresAt: null })} onSignOut={vi.fn()} />);
    const tab = screen.getByTestId("settings-profile");
    expect(within(tab).getByText("Mening hisobim")).toBeInTheDocument();
    expect(row("Ism")).toHaveTextContent("Dilnoza Karimova");
    expect(row("Telefon")).toHaveTextContent(/^—$/);
    // As the top bar names a cashier, not as the staff list names an account.
    expect(row("Rol")).toHaveTextContent("Kassir / xodim");
    expect(row("Sessiya tugaydi")).toHaveTextContent(/^—$/);
  });

  it("shows the phone and the session's end in Tashkent time", () => {
    render(<ProfileTab session={session("MANAGER", { expiresAt: "2024-05-01T19:30:00Z" })} onSignOut={vi.fn()} />);
    expect(row("Telefon")).toHaveTextContent("+998901234567");
    expect(row("Rol")).toHaveTextContent("Restoran rahbari");
    expect(row("Sessiya tugaydi")).toHaveTextContent(/02\D05\D+00:30/);
  });

  it("signs out through the confirmation, busy until the sign-out is over", async () => {
    const done = deferred<void>();
    const onSignOut = vi.fn(() => done.promise);
    render(<ProfileTab session={session()} onSignOut={onSignOut} />);

    fireEvent.click(screen.getByTestId("settings-logout"));
    const dialog = screen.getByTestId("settings-logout-confirm");
    expect(dialog).toHaveTextContent("Tizimdan chiqasizmi?");
    expect(dialog).toHaveTextContent("Yangi buyurtmalar ovozi to'xtaydi.");

    fireEvent.click(screen.getByTestId("settings-logout-confirm-confirm"));
    expect(onSignOut).toHaveBeenCalledTimes(1);
    expect(screen.getByTestId("settings-logout-confirm-confirm")).toHaveTextContent("Bajarilmoqda…");
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.getByTestId("settings-logout-confirm")).toBeInTheDocument();

    await settle(() => done.resolve());
    expect(screen.getByTestId("settings-logout-confirm-confirm")).toHaveTextContent("Chiqish");
  });

  it("only hides the confirmation when it is closed", () => {
    const onSignOut = vi.fn();
    render(<ProfileTab session={session()} onSignOut={onSignOut} />);
    fireEvent.click(screen.getByTestId("settings-logout"));
    fireEvent.click(screen.getByRole("button", { name: "Bekor qilish" }));
    expect(screen.queryByTestId("settings-logout-confirm")).not.toBeInTheDocument();
    expect(onSignOut).not.toHaveBeenCalled();
  });
});
