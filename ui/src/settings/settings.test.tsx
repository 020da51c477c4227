import { act, fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { apiFailure, deferred, installFakeShell } from "../test/fakeShell";
import { APP_INFO } from "../test/fixtures";
import { UpdateProvider } from "../updates/UpdateProvider";
import { AppSettingsTab } from "./AppSettingsTab";
import { SoundToggle } from "./SoundToggle";
import { flush, settle } from "../test/act";

const switchOf = () => screen.getByRole("switch", { name: "Yangi buyurtma ovozi" });

describe("SoundToggle", () => {
  it("works as on when the setting cannot be read", async () => {
    const shell = installFakeShell({ get_settings: apiFailure("malformed"), set_sound_enabled: { soundEnabled: false } });
    render(<SoundToggle />);
    expect(switchOf()).toBeDisabled();
    await flush();
    expect(switchOf()).toHaveAttribute("aria-checked", "true");
    expect(switchOf()).toHaveTextContent("Ovoz: yoniq");
    fireEvent.click(switchOf());
    await flush();
    expect(shell.calls("set_sound_enabled")).toEqual([{ enabled: false }]);
    expect(switchOf()).toHaveAttribute("aria-checked", "false");
    expect(switchOf()).toHaveAttribute("title", "Yangi buyurtma faqat ekranda belgilanadi.");
  });

  it.each([
    [null, null],
    [{ ringing: true, waiting: 2, enabled: true }, "Signal chalinmoqda — 2 ta buyurtma javob kutmoqda"],
    [{ ringing: false, waiting: 2, enabled: false }, "2 ta buyurtma javob kutmoqda (ovoz o'chiq)"],
    [{ ringing: false, waiting: 0, enabled: true }, null],
  ])("after the ring state %j shows %s", async (ring, text) => {
    const shell = installFakeShell({ get_settings: { soundEnabled: true } });
    render(<SoundToggle />);
    await flush();
    if (ring) act(() => shell.emit("alert:ring", ring));
    const chip = screen.queryByTestId("ring-state");
    if (text === null) expect(chip).not.toBeInTheDocument();
    else expect(chip).toHaveTextContent(text);
  });

  it.each([
    [true, false],
    [false, true],
    [apiFailure("server"), true],
  ])("a test answered %s shows the failure: %s", async (answer, failed) => {
    const played = deferred<unknown>();
    installFakeShell({ get_settings: { soundEnabled: true }, play_test_sound: () => played.promise });
    render(<SoundToggle />);
    await flush();
    fireEvent.click(screen.getByTestId("sound-test"));
    expect(screen.getByTestId("sound-test")).toHaveTextContent("Chalinmoqda…");
    expect(screen.getByTestId("sound-test")).toBeDisabled();
    await settle(() => (typeof answer === "function" ? answer().catch(played.reject) : played.resolve(answer)));
    expect(screen.getByTestId("sound-test")).toHaveTextContent("Sinash");
    expect(screen.queryByText("Linux ovozni chala olmadi — audio qurilmani tekshiring.") !== null).toBe(failed);
  });
});

describe("AppSettingsTab", () => {
  function show(answers: Record<string, unknown>) {
    const shell = installFakeShell({ get_settings: { soundEnabled: false }, notifications_status: { setting: "enabled" }, ...answers });
    render(
      <UpdateProvider>
        <AppSettingsTab appInfo={APP_INFO} manager />
      </UpdateProvider>,
    );
    return shell;
  }

  it("ignores a choice while a switch request runs", async () => {
    const answer = deferred();
    const shell = show({ set_sound_enabled: () => answer.promise });
    await flush();
    expect(screen.getByTestId("settings-sound-toggle-off")).toHaveAttribute("aria-checked", "true");
    fireEvent.click(screen.getByTestId("settings-sound-toggle-on"));
    fireEvent.click(screen.getByTestId("settings-sound-toggle-off"));
    await settle(() => answer.resolve({ soundEnabled: true }));
    expect(shell.calls("set_sound_enabled")).toEqual([{ enabled: true }]);
    expect(screen.getByTestId("settings-sound-toggle-on")).toHaveAttribute("aria-checked", "true");
    expect(screen.getByTestId("settings-about")).toHaveTextContent("0.2.7");
    expect(screen.getByTestId("settings-about")).toHaveTextContent("https://api.tavrena.uz");
  });

  it.each([
    [{ setting: "enabled" }, "Linux bu ilovaga bildirishnoma ko'rsatishga ruxsat bergan."],
    [{ setting: "disabledForUser" }, "O'chirilgan: Tizim sozlamalari → Bildirishnomalar bo'limini yoqing."],
    [apiFailure("noSession"), "Holatni aniqlab bo'lmadi (ilova o'rnatilmagan nusxada ishlayotgan bo'lishi mumkin)."],
  ])("the notification status %j reads %s", async (answer, text) => {
    show({ notifications_status: answer });
    expect(screen.getByTestId("settings-notifications-status")).toHaveTextContent(/^…$/);
    await flush();
    expect(screen.getByTestId("settings-notifications-status")).toHaveTextContent(text);
  });

  it("a failed test notification shows the reason and keeps the status; a good one takes the new status", async () => {
    const message = "Linux bildirishnomani ko'rsatmadi.";
    const shell = show({ notifications_test: apiFailure("invalid", { message }) });
    await flush();
    fireEvent.click(screen.getByTestId("settings-notifications-test"));
    await flush();
    expect(screen.getByTestId("settings-notifications-result")).toHaveTextContent(message);
    expect(screen.getByTestId("settings-notifications-result")).toHaveAttribute("role", "alert");
    expect(screen.getByTestId("settings-notifications-status")).toHaveTextContent("ruxsat bergan");

    shell.answer("notifications_test", { setting: "disabledForApplication" });
    fireEvent.click(screen.getByTestId("settings-notifications-test"));
    await flush();
    expect(screen.getByTestId("settings-notifications-result")).toHaveTextContent(
      "Bildirishnoma yuborildi. Ekranning pastki o'ng burchagiga qarang.",
    );
    expect(screen.getByTestId("settings-notifications-status")).toHaveTextContent("«Tavrena Restaurant» ni yoqing.");
  });
});
