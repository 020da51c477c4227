import { fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { formatTime } from "../lib/format";
import { SessionProvider, useSession } from "../session/SessionProvider";
import { advance, flush, settle } from "../test/act";
import { apiFailure, deferred, installFakeShell, type Answer } from "../test/fakeShell";
import { session } from "../test/fixtures";
import { finance, restaurantFinance } from "../test/reports";
import { BALANCE_RELOAD_MS, BalanceCard } from "./BalanceCard";

interface Probe {
  setSync: (value: string | null) => void;
  sessionKind: string;
}

function showCard(financeAnswer: Answer, onDetails = vi.fn()) {
  const shell = installFakeShell({ restore_session: session(), finance_load: financeAnswer });
  // The host's board time and the session, as the latest render saw them.
  const probe = {} as Probe;
  function Host() {
    const [syncAt, setSyncAt] = useState<string | null>(null);
    probe.setSync = setSyncAt;
    probe.sessionKind = useSession().state.kind;
    return <BalanceCard syncAt={syncAt} onDetails={onDetails} />;
  }
  const view = render(
    <SessionProvider>
      <Host />
    </SessionProvider>,
  );
  return { shell, view, onDetails, probe };
}

const text = (id: string) => screen.getByTestId(id).textContent;
const syncer = (probe: Probe) => (at: string) => settle(() => probe.setSync(at));

beforeEach(() => vi.useFakeTimers({ now: Date.parse("2026-05-01T07:00:00Z") }));
afterEach(() => vi.useRealTimers());

describe("BalanceCard", () => {
  it("loads today's figures at once and shows them", async () => {
    const { shell } = showCard(finance());
    expect(screen.getByTestId("balance-loading")).toHaveAttribute("aria-label", "Balans yuklanmoqda…");
    await flush();
    expect(shell.calls("finance_load")).toEqual([{ query: { preset: "today" } }]);
    expect(text("balance-value")).toBe("1 185 250 so'm");
    expect(screen.getByTestId("balance-value")).toHaveClass("text-white");
    expect(screen.queryByTestId("balance-negative")).not.toBeInTheDocument();
    expect(text("balance-share")).toBe("2 327 500 so'm");
    expect(text("balance-commission")).toBe("332 500 so'm");
    expect(text("balance-rate")).toBe("12,5 %");
    expect(text("balance-updated")).toBe(`Yangilandi: ${formatTime(new Date().toISOString())}`);
  });

  it.each([
    [-75_000, true],
    [0, false],
  ])("a balance of %i is flagged: %s", async (balance, flagged) => {
    showCard(finance({ restaurant: restaurantFinance({ balance }) }));
    await flush();
    expect(screen.getByTestId("balance-value").classList.contains("text-[#fecaca]")).toBe(flagged);
    if (flagged) {
      expect(text("balance-negative")).toBe("Komissiya qarzi — to'ldirish Markaziy Admin orqali");
    } else {
      expect(screen.queryByTestId("balance-negative")).not.toBeInTheDocument();
    }
  });

  it("treats an answer without a restaurant as a failure, and retries", async () => {
    const { shell } = showCard(finance({ restaurant: null }));
    await flush();
    expect(screen.getByTestId("balance-error")).toHaveTextContent("Balansni yuklab bo'lmadi");
    expect(screen.getByTestId("balance-updated")).toHaveTextContent(/^$/);
    shell.answer("finance_load", finance());
    fireEvent.click(screen.getByTestId("balance-retry"));
    await flush();
    expect(text("balance-value")).toBe("1 185 250 so'm");
  });

  it("keeps the figures and their time when a reload fails", async () => {
    const { shell } = showCard(finance());
    await flush();
    const updated = text("balance-updated");
    await advance(5 * 60_000);
    shell.answer("finance_load", finance({ restaurant: null }));
    fireEvent.click(screen.getByTestId("balance-refresh"));
    await flush();
    expect(text("balance-value")).toBe("1 185 250 so'm");
    expect(text("balance-updated")).toBe(updated);
    shell.answer("finance_load", apiFailure("network"));
    fireEvent.click(screen.getByTestId("balance-refresh"));
    await flush();
    expect(text("balance-value")).toBe("1 185 250 so'm");
    expect(screen.queryByTestId("balance-error")).not.toBeInTheDocument();
  });

  it("reloads at the board's first synchronisation two minutes or more after the last load began", async () => {
    const { shell, probe } = showCard(finance());
    const sync = syncer(probe);
    await flush();
    await advance(BALANCE_RELOAD_MS - 1_000);
    await sync("2026-05-01T07:01:59Z");
    expect(shell.calls("finance_load")).toHaveLength(1);
    await advance(1_000);
    await sync("2026-05-01T07:02:00Z");
    expect(shell.calls("finance_load")).toHaveLength(2);
    await sync("2026-05-01T07:02:10Z");
    expect(shell.calls("finance_load")).toHaveLength(2);
  });

  it("runs one load at a time, its refresh button disabled meanwhile", async () => {
    const held = deferred();
    const { shell, probe } = showCard(() => held.promise);
    const sync = syncer(probe);
    await flush();
    expect(screen.getByTestId("balance-refresh")).toBeDisabled();
    fireEvent.click(screen.getByTestId("balance-refresh"));
    await advance(BALANCE_RELOAD_MS);
    await sync("2026-05-01T07:03:00Z");
    expect(shell.calls("finance_load")).toHaveLength(1);
    await settle(() => held.resolve(finance()));
    expect(screen.getByTestId("balance-refresh")).toBeEnabled();
  });

  it("opens the details", async () => {
    const { onDetails } = showCard(finance());
    await flush();
    fireEvent.click(screen.getByTestId("balance-details"));
    expect(onDetails).toHaveBeenCalledTimes(1);
    expect(screen.getByTestId("balance-details")).toHaveTextContent("Batafsil ko'rish →");
  });

  it("ends the sign-in when the session is lost", async () => {
    const { probe } = showCard(apiFailure("unauthorized"));
    await flush();
    expect(probe.sessionKind).toBe("signedOut");
    expect(screen.getByTestId("balance-error")).toBeInTheDocument();
  });

  it("drops an answer that arrives after it left the screen", async () => {
    const held = deferred();
    const { view } = showCard(() => held.promise);
    await flush();
    view.unmount();
    await settle(() => held.resolve(finance()));
    expect(screen.queryByTestId("balance-card")).not.toBeInTheDocument();
  });
});
