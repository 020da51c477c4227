import { fireEvent, render, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { session } from "../test/fixtures";
import { ProfileTab } from "./ProfileTab";

const row = (label: string) => screen.getByText(label).nextElementSibling;

describe("ProfileTab", () => {
  it("shows the user, with dashes for what is unknown", () => {
    render(<ProfileTab session={session("STAFF", { phone: null, expiresAt: null })} onAskSignOut={vi.fn()} />);
    const tab = screen.getByTestId("settings-profile");
    expect(within(tab).getByText("Mening hisobim")).toBeInTheDocument();
    expect(row("Ism")).toHaveTextContent("Dilnoza Karimova");
    expect(row("Telefon")).toHaveTextContent(/^—$/);
    // As the top bar names a cashier, not as the staff list names an account.
    expect(row("Rol")).toHaveTextContent("Kassir / xodim");
    expect(row("Sessiya tugaydi")).toHaveTextContent(/^—$/);
  });

  it("shows the phone and the session's end in Tashkent time", () => {
    render(<ProfileTab session={session("MANAGER", { expiresAt: "2024-05-01T19:30:00Z" })} onAskSignOut={vi.fn()} />);
    expect(row("Telefon")).toHaveTextContent("+998901234567");
    expect(row("Rol")).toHaveTextContent("Restoran rahbari");
    expect(row("Sessiya tugaydi")).toHaveTextContent(/02\D05\D+00:30/);
  });

  it("asks the shell's sign-out question and signs out nothing itself", () => {
    const onAskSignOut = vi.fn();
    render(<ProfileTab session={session()} onAskSignOut={onAskSignOut} />);
    fireEvent.click(screen.getByTestId("settings-logout"));
    expect(onAskSignOut).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });
});
