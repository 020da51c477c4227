import { act, fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { apiFailure, deferred, installFakeShell } from "../test/fakeShell";
import { APP_INFO } from "../test/fixtures";
import { UpdateProvider } from "../updates/UpdateProvider";
import { flush, settle } from "../test/act";
import { AppSettingsTab } from "./AppSettingsTab";
import { SoundOutputProvider, useSoundOutput } from "./SoundOutputProvider";
import { SoundToggle, ringChip } from "./SoundToggle";

// Named by what it shows, described by what it switches.
const switchOf = () => screen.getByRole("switch", { name: /^Ovoz: /, description: "Yangi buyurtma ovozi" });
const RINGING = { ringing: true, waiting: 2, enabled: true };

describe("ringChip", () => {
  it.each([
    ["nothing known", null, null, true, null],
    ["ringing for two orders", RINGING, null, true, ["ringing", "Signal chalinmoqda — 2 ta buyurtma javob kutmoqda"]],
    [
      "a ring without a sound device",
      RINGING,
      "noDevice",
      true,
      ["unheard", "Signal eshitilmaydi (ovoz qurilmasi topilmadi) — 2 ta buyurtma javob kutmoqda"],
    ],
    [
      "a ring without a sound server",
      RINGING,
      "noServer",
      true,
      ["unheard", "Signal eshitilmaydi (ovoz serveri ishlamayapti) — 2 ta buyurtma javob kutmoqda"],
    ],
    ["no sound device while nothing waits", null, "noDevice", true, ["unheard", "Signal eshitilmaydi (ovoz qurilmasi topilmadi)"]],
    [
      "a failed ring while nothing waits",
      { ringing: false, waiting: 0, enabled: true },
      "failed",
      true,
      ["unheard", "Signal eshitilmaydi (ovozni chalib bo'lmadi)"],
    ],
    [
      "the sound switched off",
      { ringing: false, waiting: 2, enabled: false },
      "noDevice",
      false,
      ["silent", "2 ta buyurtma javob kutmoqda (ovoz o'chiq)"],
    ],
    ["no device while the sound is off and nothing waits", null, "noDevice", false, null],
  ] as const)("%s", (_, ring, unheard, soundOn, expected) => {
    const chip = ringChip(ring, unheard, soundOn);
    expect(chip === null ? null : [chip.look, chip.text]).toEqual(expected);
  });
});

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

  it("shown while the ring already plays, asks for its state and says it; an event after it wins over a late answer", async () => {
    const answer = deferred<unknown>();
    const shell = installFakeShell({ get_settings: { soundEnabled: true }, ring_state: () => answer.promise });
    const { unmount } = render(<SoundToggle />);
    await settle(() => answer.resolve({ ringing: true, waiting: 10, enabled: true }));
    expect(shell.calls("ring_state")).toHaveLength(1);
    expect(screen.getByTestId("ring-state")).toHaveTextContent("Signal chalinmoqda — 10 ta buyurtma javob kutmoqda");
    unmount();

    const late = deferred<unknown>();
    const again = installFakeShell({ get_settings: { soundEnabled: true }, ring_state: () => late.promise });
    render(<SoundToggle />);
    await flush();
    act(() => again.emit("alert:ring", { ringing: false, waiting: 0, enabled: true }));
    await settle(() => late.resolve({ ringing: true, waiting: 10, enabled: true }));
    expect(screen.queryByTestId("ring-state")).not.toBeInTheDocument();
  });

  it("says plainly while the ring cannot be heard, and stops saying it once it can", async () => {
    const shell = installFakeShell({ get_settings: { soundEnabled: true } });
    render(
      <SoundOutputProvider>
        <SoundToggle />
      </SoundOutputProvider>,
    );
    await flush();
    act(() => shell.emit("alert:ring", RINGING));
    act(() => shell.emit("alert:sound", { audible: false, reason: "noServer" }));
    expect(screen.getByTestId("ring-state")).toHaveTextContent(
      "Signal eshitilmaydi (ovoz serveri ishlamayapti) — 2 ta buyurtma javob kutmoqda",
    );
    expect(screen.getByTestId("ring-state")).toHaveAttribute("data-look", "unheard");
    act(() => shell.emit("alert:sound", { audible: true, reason: null }));
    expect(screen.getByTestId("ring-state")).toHaveTextContent("Signal chalinmoqda — 2 ta buyurtma javob kutmoqda");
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

describe("SoundOutputProvider", () => {
  it("draws its readers again only when the word changes, not on each retry of a failing ring", () => {
    const shell = installFakeShell({});
    let draws = 0;
    function Reader() {
      draws += 1;
      return <span data-testid="audible">{String(useSoundOutput()?.audible ?? null)}</span>;
    }
    render(
      <SoundOutputProvider>
        <Reader />
      </SoundOutputProvider>,
    );
    const start = draws;
    for (let i = 0; i < 5; i++) act(() => shell.emit("alert:sound", { audible: false, reason: "noDevice" }));
    expect(screen.getByTestId("audible")).toHaveTextContent("false");
    expect(draws - start).toBe(1);
    act(() => shell.emit("alert:sound", { audible: false, reason: "noServer" }));
    act(() => shell.emit("alert:sound", { audible: true, reason: null }));
    expect(screen.getByTestId("audible")).toHaveTextContent("true");
    expect(draws - start).toBe(3);
  });
});

describe("SoundOutputProvider at the page's start", () => {
  const FAILING = { audible: false, reason: "noServer" };
  function Reader() {
    const output = useSoundOutput();
    return <span data-testid="audible">{output === null ? "unknown" : `${output.audible} ${output.reason}`}</span>;
  }

  it.each([
    ["a ring that already failed", FAILING, "false noServer"],
    ["nothing said yet", null, "unknown"],
    ["a refusal", apiFailure("internal"), "unknown"],
  ])("asks for the last word and shows %s", async (_, answer, shown) => {
    const shell = installFakeShell({ sound_output: answer });
    render(
      <SoundOutputProvider>
        <Reader />
      </SoundOutputProvider>,
    );
    await flush();
    expect(shell.calls("sound_output")).toHaveLength(1);
    expect(screen.getByTestId("audible")).toHaveTextContent(shown);
  });

  it("keeps a change that came while it asked over the older answer", async () => {
    const answer = deferred<unknown>();
    const shell = installFakeShell({ sound_output: () => answer.promise });
    render(
      <SoundOutputProvider>
        <Reader />
      </SoundOutputProvider>,
    );
    act(() => shell.emit("alert:sound", { audible: true, reason: null }));
    await settle(() => answer.resolve(FAILING));
    expect(screen.getByTestId("audible")).toHaveTextContent("true null");
  });
});

describe("AppSettingsTab", () => {
  function show(answers: Record<string, unknown>) {
    const shell = installFakeShell({ get_settings: { soundEnabled: false }, notifications_status: { setting: "enabled" }, ...answers });
    render(
      <SoundOutputProvider>
        <UpdateProvider>
          <AppSettingsTab appInfo={APP_INFO} manager />
        </UpdateProvider>
      </SoundOutputProvider>,
    );
    return shell;
  }

  it.each([
    ["noServer", "kompyuterda ovoz serveri ishlamayapti. Ovoz xizmatini (PulseAudio yoki PipeWire) ishga tushiring."],
    ["noDevice", "ovoz qurilmasi topilmadi. Karnay yoki quloqchinni ulang"],
    ["failed", "ovozni chalib bo'lmadi. Tizimning ovoz sozlamalarini tekshiring."],
  ])("tells that the ring cannot be heard for the reason %s, until it can", async (reason, text) => {
    const shell = show({});
    await flush();
    expect(screen.queryByTestId("settings-sound-unheard")).not.toBeInTheDocument();
    act(() => shell.emit("alert:sound", { audible: false, reason }));
    const alert = screen.getByTestId("settings-sound-unheard");
    expect(alert).toHaveAttribute("role", "alert");
    expect(alert).toHaveTextContent(`Yangi buyurtma signali eshitilmaydi: ${text}`);
    act(() => shell.emit("alert:sound", { audible: true, reason: null }));
    expect(screen.queryByTestId("settings-sound-unheard")).not.toBeInTheDocument();
  });

  it.each([
    [false, true],
    [apiFailure("server"), true],
    [true, false],
  ])("a test sound answered %s shows the failure in the tab: %s", async (answer, failed) => {
    show({ play_test_sound: answer });
    await flush();
    fireEvent.click(screen.getByTestId("settings-sound-test"));
    await flush();
    const line = screen.queryByTestId("settings-sound-test-failed");
    if (failed) expect(line).toHaveTextContent("Linux ovozni chala olmadi — audio qurilmani tekshiring.");
    else expect(line).not.toBeInTheDocument();
  });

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
    [
      { setting: "disabledForUser", server: "absent" },
      "Bu kompyuterda bildirishnoma xizmati ishlamayapti, shuning uchun bildirishnomalar chiqmaydi.",
    ],
    [{ setting: "enabled", server: "present" }, "Linux bu ilovaga bildirishnoma ko'rsatishga ruxsat bergan."],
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
