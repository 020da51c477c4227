// The orders section: the stage tabs, the search, the list with its older
// pages, and the selected order's detail beside it.

import { FOCUS_LANDING } from "../components/focusLanding";
import { useCallback, useEffect, useMemo, useState } from "react";
import { useBoard } from "../board/BoardProvider";
import { useNavigation } from "../navigation/NavigationProvider";
import { CachedNote } from "../components/CachedNote";
import { RefreshIcon, SearchIcon } from "../components/icons";
import { translate } from "../i18n/translate";
import { errorText, type Order } from "../ipc";
import { SoundToggle } from "../settings/SoundToggle";
import { BoardBanners, InitialError } from "./BoardBanners";
import { OrderDetail } from "./OrderDetail";
import { OrderList } from "./OrderList";
import { SELECTED_ORDER_LINK, selectedOrderIn } from "./orderLink";
import { ORDER_STAGES, isFinalOrder, mergeOrderLists, orderLabel, orderStage, type OrderStage } from "../lib/orderRules";
import { useRovingFocus } from "../lib/useRovingFocus";

/** The orders a search text finds, whatever their stage. */
export function searchOrders(orders: readonly Order[], text: string): Order[] {
  const query = text.trim().toLowerCase();
  return orders.filter((o) => orderLabel(o.orderNumber, o.id).toLowerCase().includes(query) || (o.customer?.phone ?? "").includes(query));
}

export function stageBuckets(orders: readonly Order[]): Record<OrderStage, Order[]> {
  const buckets = Object.fromEntries(ORDER_STAGES.map((s) => [s, [] as Order[]])) as Record<OrderStage, Order[]>;
  for (const order of orders) buckets[orderStage(order)].push(order);
  return buckets;
}

export function OrdersScreen() {
  const board = useBoard();
  const { links, setLink } = useNavigation();
  const selectedOrderId = selectedOrderIn(links);
  const [tab, setTab] = useState<OrderStage>("NEW");
  const [search, setSearch] = useState("");
  const { markSeen } = board;

  const live = board.data.orders;
  const merged = useMemo(() => (live === null ? null : mergeOrderLists(live, board.history.orders)), [live, board.history.orders]);
  const buckets = useMemo(() => stageBuckets(merged ?? []), [merged]);
  const selected = selectedOrderId === null ? null : (merged?.find((o) => o.id === selectedOrderId) ?? null);
  const selectedStage = selected === null ? null : orderStage(selected);

  // A newly selected order brings its tab along, once it is in the list;
  // the order's own later moves leave the tab where it is, and so does a list
  // that arrives after the user has chosen a tab by hand.
  const [tabFollowed, setTabFollowed] = useState<string | null>(null);
  if (selectedOrderId !== tabFollowed && (selectedOrderId === null || selectedStage !== null)) {
    setTabFollowed(selectedOrderId);
    if (selectedStage !== null) setTab(selectedStage);
  }

  // Whatever is selected has been seen.
  const selectedIsNew = selected !== null && board.newOrderIds.includes(selected.id);
  useEffect(() => {
    if (selectedIsNew && selectedOrderId !== null) markSeen(selectedOrderId);
  }, [selectedIsNew, selectedOrderId, markSeen]);

  // Held as state: the list may come in the same render as the element that scrolls it.
  const [list, setList] = useState<HTMLDivElement | null>(null);
  const select = useCallback(
    (id: string) => {
      setLink(SELECTED_ORDER_LINK, id);
      markSeen(id);
    },
    [setLink, markSeen],
  );

  const chooseTab = (stage: OrderStage) => {
    setTab(stage);
    setTabFollowed(selectedOrderId);
    // The detail shows only an order of the tab chosen.
    if (selectedStage !== null && selectedStage !== stage) setLink(SELECTED_ORDER_LINK, null);
  };
  const stageTabs = useRovingFocus(ORDER_STAGES, tab, chooseTab);

  const query = search.trim();
  const shown = merged === null ? [] : query ? searchOrders(merged, query) : buckets[tab];
  const history = board.history;
  const olderTab = !query && (tab === "DONE" || tab === "CLOSED") && live !== null;
  const moreAvailable =
    (history.orders.length === 0 && board.data.nextCursor !== null) || (history.orders.length > 0 && history.cursor !== null);
  const olderDisabled = history.loading || !board.online;
  const showList = !(board.online && board.error && !board.hasData && !board.loading);

  return (
    <div className="flex h-full min-h-0 flex-col gap-4 short:gap-3" data-testid="orders-screen">
      {/* One row: the title over its subtitle, then the search, the sound and the refresh. The
          ring's state (and a failed sound test) shows in the subtitle's line, in its place, cut
          short rather than wrapped, so nothing in the header moves as it comes and goes. The
          sound's parts are the header's own cells (SoundToggle lays itself out in them). */}
      <header className="orders-header grid grid-cols-[minmax(0,1fr)_auto_auto_auto_auto] items-center gap-x-2" data-testid="orders-header">
        <h1 className="col-start-1 row-start-1 mr-1 font-display text-[22px] font-bold text-ink">{translate("orders.title")}</h1>
        {/* One line, the rest in its tooltip. */}
        <p
          className="orders-subtitle col-start-1 row-start-2 mr-1 h-5 truncate text-[13.5px] leading-5 text-muted"
          title={translate("orders.subtitle")}
          data-testid="orders-subtitle"
        >
          {translate("orders.subtitle")}
        </p>
        <label className="relative col-start-2 row-span-2 row-start-1 block w-[210px]">
          <span className="pointer-events-none absolute top-1/2 left-3 -translate-y-1/2 text-muted">
            <SearchIcon size={17} />
          </span>
          <input
            type="search"
            className="field min-h-10 pl-9 text-[14px]"
            aria-label={translate("orders.searchLabel")}
            placeholder={translate("orders.search")}
            value={search}
            onChange={(e) => setSearch(e.target.value)}
            data-testid="orders-search"
          />
        </label>
        <SoundToggle />
        <button
          type="button"
          className="btn btn-ghost col-start-5 row-span-2 row-start-1 min-h-10 px-4 whitespace-nowrap narrow:px-3"
          title={translate(board.loading ? "orders.refreshing" : "orders.refresh")}
          disabled={board.loading}
          onClick={board.refresh}
          data-testid="orders-refresh"
        >
          <RefreshIcon size={17} spinning={board.loading} />
          {/* In a narrow window the spinning icon says it; the words stay its name and tooltip. */}
          <span className="narrow:sr-only">{translate(board.loading ? "orders.refreshing" : "orders.refresh")}</span>
        </button>
      </header>

      <BoardBanners />

      {/* The stage tabs sit over the list, so the detail beside it has the
          whole height for the order. */}
      <div className="grid min-h-0 flex-1 grid-cols-[minmax(300px,340px)_minmax(0,1fr)] gap-4 xl:grid-cols-[minmax(320px,400px)_minmax(0,1fr)]">
        <div className="flex min-h-0 flex-col gap-3">
          {!query && (
            <div
              role="tablist"
              aria-label={translate("orders.title")}
              onKeyDown={stageTabs.onKeyDown}
              className="grid shrink-0 grid-cols-2 gap-1.5"
            >
              {ORDER_STAGES.map((stage, i) => {
                const size = buckets[stage].length;
                const chosen = stage === tab;
                const hot = stage === "NEW" && size > 0;
                return (
                  <button
                    key={stage}
                    type="button"
                    role="tab"
                    aria-selected={chosen}
                    tabIndex={stageTabs.tabIndex(i)}
                    data-testid={`tab-${stage}`}
                    data-hot={hot ? "true" : undefined}
                    onClick={() => chooseTab(stage)}
                    className={`flex min-h-10 items-center justify-between gap-2 rounded-control border px-3 text-[13.5px] font-bold whitespace-nowrap transition-colors ${
                      chosen
                        ? "border-brand bg-brand text-white"
                        : hot
                          ? "border-sun bg-sun text-brand-deep hover:bg-cta-hover"
                          : "border-border bg-white text-ink-soft hover:bg-cream"
                    }`}
                  >
                    <span>{translate(`stage.${stage}`)}</span>
                    <span
                      data-testid={`tab-${stage}-count`}
                      className={`min-w-6 rounded-chip px-1.5 text-center text-[12px] leading-5 ${
                        chosen ? "bg-white/20" : hot ? "bg-brand-deep text-sun" : "bg-cream"
                      }`}
                    >
                      {size}
                    </span>
                  </button>
                );
              })}
            </div>
          )}
          <div
            ref={setList}
            className="main-scroll flex min-h-0 flex-1 flex-col gap-2 overflow-y-auto pr-1"
            data-testid="orders-list"
            {...{ [FOCUS_LANDING]: "" }}
          >
            {!showList ? (
              <InitialError retryKey="orders.refresh" />
            ) : merged === null ? (
              <div className="flex flex-col gap-2" aria-busy="true" aria-label={translate("orders.loading")}>
                {[0, 1, 2, 3].map((i) => (
                  <div key={i} className="h-[104px] animate-pulse rounded-control bg-cream" />
                ))}
              </div>
            ) : shown.length === 0 ? (
              <div className="card flex flex-col items-center gap-1 px-5 py-8 text-center" data-testid="orders-empty">
                <p className="font-semibold text-ink">
                  {query ? translate("orders.emptySearch", { query }) : translate(`orders.empty.${tab}`)}
                </p>
                {!query && tab === "NEW" && <p className="text-[13.5px] text-muted">{translate("orders.emptyHint")}</p>}
              </div>
            ) : (
              <OrderList orders={shown} scroller={list} selectedId={selectedOrderId} newOrderIds={board.newOrderIds} onSelect={select} />
            )}

            {showList && olderTab && (
              <div className="flex flex-col items-center gap-2 py-2 text-center text-[13px] text-muted" data-testid="history-footer">
                {history.orders.length > 0 && (
                  <p>{translate("orders.olderCount", { count: history.orders.filter(isFinalOrder).length })}</p>
                )}
                {history.error ? (
                  <div className="flex flex-col items-center gap-2" data-testid="history-error">
                    <p className="font-semibold text-danger">{translate("orders.olderError", { message: errorText(history.error) })}</p>
                    <button
                      type="button"
                      className="btn btn-ghost min-h-9"
                      disabled={olderDisabled}
                      onClick={board.loadOlder}
                      data-testid="history-retry"
                    >
                      {translate("orders.retry")}
                    </button>
                  </div>
                ) : moreAvailable && !history.exhausted ? (
                  <button
                    type="button"
                    className="btn btn-ghost min-h-10"
                    disabled={olderDisabled}
                    onClick={board.loadOlder}
                    data-testid="load-older"
                  >
                    {translate(history.loading ? "orders.loadingOlder" : "orders.loadOlder")}
                  </button>
                ) : (
                  <p data-testid="history-exhausted">{translate("orders.olderExhausted")}</p>
                )}
                {shown.length > 0 && <p className="text-[12px]">{translate("orders.olderHint")}</p>}
              </div>
            )}
            {showList && (
              <div className="flex justify-center empty:hidden">
                <CachedNote fromCache={board.data.fromCache} />
              </div>
            )}
          </div>
        </div>

        <div className="min-h-0">
          {selected ? (
            <OrderDetail key={selected.id} order={selected} />
          ) : (
            <div
              className="card flex h-full min-h-[240px] flex-col items-center justify-center gap-2 px-8 text-center"
              data-testid="detail-empty"
            >
              <p className="font-display text-[17px] font-semibold text-ink">{translate("orders.selectHint")}</p>
              <p className="max-w-[360px] text-[14px] text-muted">{translate("orders.selectHintBody")}</p>
            </div>
          )}
        </div>
      </div>
    </div>
  );
}
