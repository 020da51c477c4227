// The dashboard's balance card (managers only): the restaurant's current
// balance, today's share and commission and the commission rate. It loads on
// creation, by hand, and when the live board has synchronised two minutes or
// more after its last load; a failed reload keeps the figures it has.

import { useCallback, useEffect, useRef } from "react";
import { RefreshIconButton } from "../components/RefreshButton";
import { translate } from "../i18n/translate";
import { commandApi, type Finance } from "../ipc";
import { formatMoney, formatTime } from "../lib/format";
import { useLoad } from "../lib/useLoad";
import { useApiErrorHandler } from "../session/SessionProvider";
import { formatRate } from "./reportRules";

const t = translate;

/** The least time between two loads started by the board's synchronisation. */
export const BALANCE_RELOAD_MS = 120_000;

/** The figures, and the time of day they were loaded at as the card shows it. */
interface Loaded {
  finance: Finance;
  time: string;
}

const GRADIENT = "linear-gradient(135deg, #3b0764 0%, #4c1d95 55%, #7c3aed 100%)";

function BalanceRow({ label, value, testId }: { label: string; value: string; testId: string }) {
  return (
    <div className="flex items-baseline justify-between gap-3 text-[13px]">
      <dt className="min-w-0 truncate text-white/75">{label}</dt>
      <dd className="font-bold whitespace-nowrap tabular-nums" data-testid={testId}>
        {value}
      </dd>
    </div>
  );
}

export function BalanceCard({ syncAt, onDetails }: { syncAt: string | null; onDetails: () => void }) {
  const lastStart = useRef(0);
  const { state, busy, reload } = useLoad(
    async (): Promise<Loaded> => {
      lastStart.current = Date.now();
      const finance = await commandApi.financeLoad({ preset: "today" });
      if (!finance.restaurant || !Number.isFinite(finance.restaurant.balance)) throw new Error("no balance");
      return { finance, time: formatTime(new Date().toISOString()) };
    },
    [],
    // A failed reload keeps the figures it has; one load runs at a time.
    { onError: useApiErrorHandler(), keepOnError: true, oneAtATime: true },
  );
  const load = useCallback(() => void reload(), [reload]);

  useEffect(() => {
    if (!syncAt || lastStart.current === 0) return;
    if (Date.now() - lastStart.current >= BALANCE_RELOAD_MS) load();
  }, [syncAt, load]);

  const restaurant = state.kind === "ready" ? state.value.finance.restaurant : null;
  const negative = restaurant !== null && restaurant.balance < 0;

  return (
    <section
      aria-label={t("balance.title")}
      data-testid="balance-card"
      className="dark-surface relative flex min-h-[168px] flex-col gap-3 overflow-hidden rounded-card p-5 text-white shadow-card"
      style={{ backgroundImage: GRADIENT }}
    >
      <span aria-hidden="true" className="pointer-events-none absolute -top-16 -right-16 size-44 rounded-full bg-white/10" />
      <header className="relative flex items-center justify-between gap-2">
        <h2 className="text-[13px] font-semibold text-white/85">{t("balance.title")}</h2>
        <RefreshIconButton label={t("balance.refresh")} busy={busy} onClick={load} testId="balance-refresh" tone="light" />
      </header>

      <div className="relative flex-1">
        {state.kind === "loading" && (
          <div
            role="group"
            aria-label={t("balance.loading")}
            aria-busy="true"
            className="flex flex-col gap-3"
            data-testid="balance-loading"
          >
            <span className="block h-8 w-44 animate-pulse rounded-lg bg-white/20" />
            <span className="block h-4 w-56 animate-pulse rounded-lg bg-white/15" />
          </div>
        )}
        {state.kind === "error" && (
          <div role="alert" className="flex flex-col items-start gap-3" data-testid="balance-error">
            <p className="font-display text-[18px] font-bold">{t("balance.error")}</p>
            <button type="button" className="btn btn-cta min-h-9" onClick={load} data-testid="balance-retry">
              {t("balance.retry")}
            </button>
          </div>
        )}
        {restaurant && (
          <div className="flex flex-col gap-2">
            <span className="text-[12.5px] text-white/75">{t("balance.current")}</span>
            <span
              className={`font-display text-[30px] leading-none font-bold tabular-nums ${negative ? "text-[#fecaca]" : "text-white"}`}
              data-testid="balance-value"
            >
              {formatMoney(restaurant.balance)}
            </span>
            {negative && (
              <span className="text-[12.5px] font-semibold text-[#fde68a]" data-testid="balance-negative">
                {t("balance.negative")}
              </span>
            )}
            <dl className="mt-1 flex flex-col gap-1">
              <BalanceRow label={t("balance.todayShare")} value={formatMoney(restaurant.restaurantShare)} testId="balance-share" />
              <BalanceRow label={t("balance.todayCommission")} value={formatMoney(restaurant.commission)} testId="balance-commission" />
              <BalanceRow label={t("balance.rate")} value={formatRate(restaurant.currentRateBps)} testId="balance-rate" />
            </dl>
          </div>
        )}
      </div>

      <div className="relative flex items-center justify-between gap-3 text-[12.5px]">
        <span className="text-white/70" data-testid="balance-updated">
          {state.kind === "ready" ? t("balance.updated", { time: state.value.time }) : ""}
        </span>
        <button
          type="button"
          onClick={onDetails}
          data-testid="balance-details"
          className="rounded-lg px-2 py-1 font-semibold text-white hover:bg-white/15"
        >
          {`${t("balance.details")} →`}
        </button>
      </div>
    </section>
  );
}
