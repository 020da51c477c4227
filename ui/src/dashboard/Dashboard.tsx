// The home section: today's counters, the clocks and the weather, the open
// orders and the restaurant's facts, all from the live board.

import { FOCUS_LANDING } from "../components/focusLanding";
import { useRef } from "react";
import { useBoard } from "../board/BoardProvider";
import { useNavigation } from "../navigation/NavigationProvider";
import { CachedNote } from "../components/CachedNote";
import { RefreshIcon } from "../components/icons";
import { ScreenHeader } from "../components/ScreenHeader";
import { StatCard } from "../components/StatCard";
import { translate } from "../i18n/translate";
import type { Order, SessionInfo } from "../ipc";
import { formatDay, formatMoney, formatTime } from "../lib/format";
import { useHandPause } from "../lib/handPause";
import { isFinalOrder } from "../lib/orderRules";
import { BoardBanners, InitialError } from "../orders/BoardBanners";
import { orderLink } from "../orders/orderLink";
import { BalanceCard } from "../reports/BalanceCard";
import { reportsTabLink } from "../reports/reportsLink";
import { LiveClock } from "../widgets/LiveClock";
import { WeatherCard } from "../widgets/WeatherCard";
import { OrderRow } from "./OrderRow";

export { formatDay } from "../lib/format";

const COLUMNS = ["Raqam", "Holat", "Turi", "Kutish", "Summa"];

export function Dashboard({ session }: { session: SessionInfo }) {
  const board = useBoard();
  const { navigate } = useNavigation();
  const { data } = board;
  const manager = session.user.restaurantRole === "MANAGER";
  const summary = data.summary;
  const state = data.state;
  const openOrders = (data.orders ?? []).filter((o) => !isFinalOrder(o));
  const tileLoading = board.loading && summary === null;
  const count = (value: number | undefined) => (summary === null || value === undefined ? null : value);

  return (
    <div className="flex flex-col gap-5 short:gap-4" data-testid="dashboard">
      <ScreenHeader
        title={translate("dashboard.title")}
        subtitle={translate("dashboard.subtitle")}
        actions={
          <button type="button" className="btn btn-ghost min-h-10" disabled={board.loading} onClick={board.refresh} data-testid="refresh">
            <RefreshIcon size={17} spinning={board.loading} />
            {translate(board.loading ? "dashboard.loading" : "dashboard.refresh")}
          </button>
        }
      />

      <BoardBanners />
      {board.online && <InitialError retryKey="dashboard.refresh" />}

      {state !== null && state.status !== "ACTIVE" && (
        <p role="alert" className="rounded-control bg-danger-tint px-4 py-3 text-[14px] font-semibold text-danger">
          {translate("dashboard.restaurantInactive", { status: state.status })}
        </p>
      )}
      {state !== null && !state.pushEnabled && (
        <p className="rounded-control bg-sun-tint px-4 py-3 text-[14px] text-warn">{translate("dashboard.pushOff")}</p>
      )}

      {/* Below a wide window the three cards take two rows; the day's counts
          then come before them, so they show without scrolling. */}
      <div className="grid grid-cols-[repeat(auto-fit,minmax(300px,1fr))] gap-4 max-xl:order-1" data-testid="dashboard-top">
        {manager && <BoardBalance onDetails={() => navigate("reports", reportsTabLink("balance"))} />}
        <LiveClock />
        <WeatherCard />
      </div>

      <section
        aria-label={translate("dashboard.today")}
        className={`grid grid-cols-3 gap-3 ${manager ? "lg:grid-cols-[1fr_1.5fr_1fr_1fr_1fr_1fr]" : "lg:grid-cols-5"}`}
      >
        <StatCard
          label={translate("dashboard.todayOrders")}
          value={count(summary?.todayOrders)}
          tone="brand"
          loading={tileLoading}
          {...(summary && { hint: formatDay(summary.day) })}
          testId="stat-today-orders"
        />
        {manager && (
          <StatCard
            label={translate("dashboard.todayRevenue")}
            value={typeof summary?.todayRevenue === "number" ? formatMoney(summary.todayRevenue) : null}
            restricted={translate("dashboard.managerOnlyMetric")}
            loading={tileLoading}
            testId="stat-today-revenue"
          />
        )}
        <StatCard
          label={translate("dashboard.newOrders")}
          value={count(summary?.newOrders)}
          tone="pending"
          loading={tileLoading}
          testId="stat-new"
        />
        <StatCard
          label={translate("dashboard.preparing")}
          value={count(summary?.preparing)}
          tone="info"
          loading={tileLoading}
          testId="stat-preparing"
        />
        <StatCard
          label={translate("dashboard.ready")}
          value={count(summary?.ready)}
          tone="success"
          loading={tileLoading}
          testId="stat-ready"
        />
        <StatCard
          label={translate("dashboard.awaitingCourier")}
          value={count(summary?.awaitingCourier)}
          loading={tileLoading}
          testId="stat-awaiting-courier"
        />
      </section>

      <div className="grid grid-cols-1 items-start gap-4 max-xl:order-2 2xl:grid-cols-[minmax(0,1fr)_340px]">
        <section className="card overflow-hidden" aria-labelledby="open-orders-title" {...{ [FOCUS_LANDING]: "" }}>
          <header className="flex flex-wrap items-center gap-3 border-b border-border px-5 py-4">
            <div className="mr-auto">
              <h2 id="open-orders-title" className="font-display text-[17px] font-semibold text-ink">
                {translate("dashboard.openOrders")}{" "}
                {data.orders === null && board.loading ? (
                  <span
                    aria-hidden="true"
                    className="inline-block h-5 w-6 animate-pulse rounded-md bg-cream align-middle"
                    data-testid="open-orders-count-loading"
                  />
                ) : (
                  <span className="text-brand-ink" data-testid="open-orders-count">
                    {data.orders === null ? "—" : openOrders.length}
                  </span>
                )}
              </h2>
              <p className="text-[13px] text-muted">{translate("dashboard.openOrdersHint")}</p>
            </div>
            <CachedNote fromCache={data.fromCache} />
            <button type="button" className="btn btn-ghost min-h-10" onClick={() => navigate("orders")} data-testid="open-all-orders">
              {translate("dashboard.openAll")}
            </button>
          </header>
          {data.orders === null ? (
            board.loading ? (
              <div className="flex flex-col gap-2 p-4" aria-busy="true">
                {[0, 1, 2].map((i) => (
                  <div key={i} className="h-12 animate-pulse rounded-control bg-cream" />
                ))}
              </div>
            ) : null
          ) : openOrders.length === 0 ? (
            <div className="flex flex-col items-center gap-1 px-6 py-10 text-center" data-testid="orders-empty">
              <p className="font-semibold text-ink">{translate("dashboard.noOpenOrders")}</p>
              <p className="text-[14px] text-muted">{translate("dashboard.noOpenOrdersHint")}</p>
            </div>
          ) : (
            <OpenOrdersTable orders={openOrders} newOrderIds={board.newOrderIds} onOpen={(id) => navigate("orders", orderLink(id))} />
          )}
        </section>

        <RestaurantFacts session={session} />
      </div>
    </div>
  );
}

/**
 * The open orders, a row each. When the table comes under the pointer, or its rows move there
 * (an order arrives or leaves), it takes no press for the hand's pause, so a click meant for one
 * row never opens the order that took its place.
 */
function OpenOrdersTable({
  orders,
  newOrderIds,
  onOpen,
}: {
  orders: Order[];
  newOrderIds: readonly string[];
  onOpen: (id: string) => void;
}) {
  const table = useRef<HTMLTableElement>(null);
  useHandPause(table, orders.map((o) => o.id).join(" "), { appear: "underPointer", change: "underPointer" });
  return (
    <table ref={table} className="w-full text-left text-[14px]" data-testid="orders-table">
      <thead className="bg-ivory text-[12px] font-bold tracking-wide text-muted uppercase">
        <tr>
          {COLUMNS.map((c, i) => (
            <th key={c} scope="col" className={`px-4 py-2.5 ${i === COLUMNS.length - 1 ? "text-right" : ""}`}>
              {c}
            </th>
          ))}
        </tr>
      </thead>
      <tbody className="divide-y divide-border">
        {orders.map((order, i) => (
          <OrderRow key={order.id} order={order} isNew={newOrderIds.includes(order.id)} first={i === 0} onOpen={() => onOpen(order.id)} />
        ))}
      </tbody>
    </table>
  );
}

/** The balance card, told of each synchronisation of the board: it alone is drawn again then. */
function BoardBalance({ onDetails }: { onDetails: () => void }) {
  return <BalanceCard syncAt={useBoard().lastSyncAt} onDetails={onDetails} />;
}

function RestaurantFacts({ session }: { session: SessionInfo }) {
  const { data } = useBoard();
  const state = data.state;
  const { user } = session;
  let hours: string;
  if (state === null) hours = "—";
  else if (state.hoursSet === false) hours = translate("dashboard.noHours");
  else hours = state.workingHours?.trim() || "—";

  return (
    <section className="card flex flex-col gap-3 p-5" aria-labelledby="facts-title">
      <h2 id="facts-title" className="font-display text-[17px] font-semibold text-ink">
        {translate("dashboard.restaurant")}
      </h2>
      <dl className="grid grid-cols-[max-content_1fr] gap-x-5 gap-y-2.5 text-[14px]">
        <dt className="text-muted">{translate("dashboard.restaurant")}</dt>
        <dd className="font-semibold text-ink" data-testid="fact-restaurant">
          {state?.name || "—"}
        </dd>
        <dt className="text-muted">{translate("dashboard.employee")}</dt>
        <dd className="font-semibold text-ink">{user.fullName || user.id}</dd>
        <dt className="text-muted">{translate("dashboard.role")}</dt>
        <dd className="font-semibold text-ink" data-testid="fact-role">
          {translate(`role.${user.restaurantRole}`)}
        </dd>
        <dt className="text-muted">{translate("dashboard.workingHours")}</dt>
        <dd className="text-ink" data-testid="fact-hours">
          <span className="font-semibold">{hours}</span>
          {state?.hoursSet === true && <span className="block text-[12.5px] text-muted">{translate("dashboard.workingHoursBy")}</span>}
        </dd>
        {state?.availability === "CLOSED" && state.opensAt && (
          <>
            <dt className="text-muted">{translate("topbar.availability.CLOSED")}</dt>
            <dd className="font-semibold text-ink">{translate("dashboard.opensAt", { time: formatTime(state.opensAt) })}</dd>
          </>
        )}
        {state?.availability === "OPEN" && state.closesAt && (
          <dd className="col-span-2 font-semibold text-ink">{translate("dashboard.closesAt", { time: formatTime(state.closesAt) })}</dd>
        )}
      </dl>
    </section>
  );
}
