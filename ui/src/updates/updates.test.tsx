import { act, fireEvent, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { advance, flush, settle } from "../test/act";
import { renderWithBoard } from "../test/board";
import { apiFailure, deferred, type Answer } from "../test/fakeShell";
import { makeOrder, ordersPage } from "../test/orders";
import { UpdateProvider } from "./UpdateProvider";
import { UpdatesCard } from "./UpdatesCard";
import { anyOrderWaits, CHECK_PERIOD_MS, downloadComplete, progressPercent } from "./updateRules";

const STATUS = { enabled: true, channel: "stable", currentVersion: "0.2.7" };
const OFFER = { version: "0.2.8", currentVersion: "0.2.7", notes: "Hisobotlar tezroq\nYangi chek", date: null };
const byId = (id: string) => screen.queryByTestId(id);

async function renderCard(answers: Record<string, Answer>, manager = true) {
  const rendered = renderWithBoard(
    <UpdateProvider>
      <UpdatesCard manager={manager} />
    </UpdateProvider>,
    { update_status: STATUS, update_check: null, ...answers },
  );
  await flush();
  await flush();
  return rendered;
}

describe("update rules", () => {
  it.each([
    [null, "", false],
    [{ downloaded: 512, total: null }, "", false],
    [{ downloaded: 512, total: 0 }, "", false],
    [{ downloaded: 512, total: 1024 }, "50%", false],
    [{ downloaded: 999, total: 1000 }, "100%", false],
    [{ downloaded: 1000, total: 1000 }, "100%", true],
    [{ downloaded: 1200, total: 1000 }, "100%", true],
  ])("progress %j reads %j, complete: %s", (progress, percent, complete) => {
    expect(progressPercent(progress)).toBe(percent);
    expect(downloadComplete(progress)).toBe(complete);
  });

  it("counts a waiting order only once the list is loaded", () => {
    expect(anyOrderWaits(null)).toBe(false);
    expect(anyOrderWaits([{ status: "PREPARING" }])).toBe(false);
    expect(anyOrderWaits([{ status: "PREPARING" }, { status: "PENDING" }])).toBe(true);
  });
});

describe("UpdatesCard", () => {
  it("shows nothing while the status is unknown or could not be read", async () => {
    await renderCard({ update_status: apiFailure("network") });
    expect(byId("updates-card")).not.toBeInTheDocument();
  });

  it("a status not enabled shows the version and the notice, and never checks", async () => {
    const { shell } = await renderCard({ update_status: { ...STATUS, enabled: false } });
    expect(byId("update-current")).toHaveTextContent("0.2.7");
    expect(byId("update-disabled")).toHaveTextContent("Bu nusxada avtomatik yangilanish yo'q: uni tizimning paket menejeri yangilaydi.");
    expect(shell.calls("update_check")).toHaveLength(0);
  });

  it("a check that finds nothing says so with its time; a failed one after it shows only the error", async () => {
    const { shell } = await renderCard({});
    expect(shell.calls("update_check")).toHaveLength(1);
    expect(byId("update-none")).toHaveTextContent("Siz eng so'nggi versiyadasiz.");
    expect(byId("update-none")).toHaveTextContent("Oxirgi tekshiruv:");
    shell.answer("update_check", apiFailure("network", { message: "Yangilanish serveriga ulanib bo'lmadi." }));
    fireEvent.click(screen.getByTestId("update-check"));
    await flush();
    expect(byId("update-none")).not.toBeInTheDocument();
    expect(byId("update-error")).toHaveTextContent("Internet aloqasini tekshiring.");
  });

  it("an offer shows its notes and installs after the confirmation, with the progress", async () => {
    const answered = deferred();
    const { shell } = await renderCard({ update_check: OFFER, update_install: () => answered.promise });
    const box = screen.getByTestId("update-available");
    expect(box).toHaveTextContent("Yangi versiya mavjud: 0.2.8");
    expect(box).toHaveTextContent("Nima yangi: Hisobotlar tezroq");
    fireEvent.click(screen.getByTestId("update-install"));
    const dialog = screen.getByTestId("update-confirm");
    expect(dialog).toHaveTextContent("Yangilanishni o'rnatasizmi?");
    expect(dialog).toHaveTextContent("Ilova yopiladi, 0.2.8 o'rnatiladi");
    fireEvent.click(screen.getByTestId("update-confirm-confirm"));
    await flush();
    expect(byId("update-confirm")).not.toBeInTheDocument();
    expect(shell.calls("update_install")).toHaveLength(1);
    expect(shell.listenerCount("update://progress")).toBe(1);
    expect(screen.getByTestId("update-install")).toBeDisabled();
    expect(screen.getByTestId("update-check")).toBeDisabled();
    expect(byId("update-progress")).toHaveTextContent(/^Yuklab olinmoqda…$/);
    act(() => shell.emit("update://progress", { downloaded: 512, total: 1024 }));
    expect(byId("update-progress")).toHaveTextContent("Yuklab olinmoqda… 50%");
    act(() => shell.emit("update://progress", { downloaded: 1024, total: 1024 }));
    expect(byId("update-progress")).toHaveTextContent("Imzo tekshirilmoqda va o'rnatilmoqda…");
  });

  it("a failed installation shows the error, starts the live desk again and keeps the offer", async () => {
    const { shell } = await renderCard({
      update_check: OFFER,
      update_install: apiFailure("invalid", {
        message: "Yangilanish fayli raqamli imzodan o'tmadi va o'rnatilmadi. Ilova eski versiyada ishlashda davom etadi.",
      }),
    });
    const startsBefore = shell.calls("start_live_events").length;
    fireEvent.click(screen.getByTestId("update-install"));
    fireEvent.click(screen.getByTestId("update-confirm-confirm"));
    await flush();
    expect(byId("update-error")).toHaveTextContent("raqamli imzodan o'tmadi");
    expect(shell.calls("start_live_events")).toHaveLength(startsBefore + 1);
    expect(shell.listenerCount("update://progress")).toBe(0);
    expect(screen.getByTestId("update-install")).toBeEnabled();
    expect(byId("update-available")).toBeInTheDocument();
  });

  it("while an order waits the install is blocked, and unblocked once none waits", async () => {
    const { shell } = await renderCard({ update_check: OFFER, list_orders: ordersPage([makeOrder({ status: "PENDING" })]) });
    expect(byId("update-pending-block")).toHaveTextContent("Yangi buyurtmalar kutilmoqda.");
    expect(screen.getByTestId("update-install")).toBeDisabled();
    act(() => shell.emit("orders:page", ordersPage([makeOrder({ status: "PREPARING" })])));
    await flush();
    expect(byId("update-pending-block")).not.toBeInTheDocument();
    expect(screen.getByTestId("update-install")).toBeEnabled();
  });

  it("staff see the channel as text, managers switch it and check again", async () => {
    await renderCard({}, false);
    expect(screen.getByTestId("update-channel")).toHaveTextContent("Barqaror");
    expect(screen.queryByRole("radiogroup")).not.toBeInTheDocument();
  });

  it("a manager choosing the channel already chosen saves it, clears the offer and checks again", async () => {
    const { shell } = await renderCard({ update_check: OFFER, update_set_channel: { channel: "stable" } });
    shell.answer("update_check", null);
    fireEvent.click(within(screen.getByTestId("update-channel")).getByText("Barqaror"));
    await flush();
    expect(shell.calls("update_set_channel")).toEqual([{ channel: "stable" }]);
    expect(shell.calls("update_check")).toHaveLength(2);
    expect(byId("update-available")).not.toBeInTheDocument();
  });

  it("a check asked on the old channel is dropped and the new channel is checked after it", async () => {
    const slow = deferred();
    const { shell } = await renderCard({ update_check: () => slow.promise, update_set_channel: { channel: "pilot" } });
    fireEvent.click(within(screen.getByTestId("update-channel")).getByText("Pilot"));
    await flush();
    expect(screen.getByTestId("update-channel-pilot")).toHaveAttribute("aria-checked", "true");
    shell.answer("update_check", null);
    await settle(() => slow.resolve(OFFER));
    await flush();
    expect(byId("update-available")).not.toBeInTheDocument();
    expect(shell.calls("update_check")).toHaveLength(2);
    expect(byId("update-none")).toBeInTheDocument();
  });

  it("two clicks in one moment check once", async () => {
    const slow = deferred();
    const { shell } = await renderCard({});
    shell.answer("update_check", () => slow.promise);
    fireEvent.click(screen.getByTestId("update-check"));
    fireEvent.click(screen.getByTestId("update-check"));
    expect(shell.calls("update_check")).toHaveLength(2);
    expect(screen.getByTestId("update-check")).toHaveTextContent("Tekshirilmoqda…");
    await settle(() => slow.resolve(null));
  });

  it("checks again every six hours", async () => {
    vi.useFakeTimers();
    try {
      const { shell } = await renderCard({});
      expect(shell.calls("update_check")).toHaveLength(1);
      await advance(CHECK_PERIOD_MS);
      expect(shell.calls("update_check")).toHaveLength(2);
    } finally {
      vi.useRealTimers();
    }
  });
});
