// One order in full: who, what, where, how it is paid, its history, and the
// actions its status allows. It reads the order again whenever the board's
// copy changes, for the history and the freshest state.
//
// A detail that comes under the pointer (a dashboard row clicked twice, an
// arrow key in the list while the hand rests on the detail) takes no press for
// the hand's pause, and neither do its buttons when others come in their place
// (TAYYOR becomes MIJOZGA TOPSHIRILDI), so a double click never takes a second step.

import { FOCUS_LANDING } from "../components/focusLanding";
import { useRef } from "react";
import { useBoard } from "../board/BoardProvider";
import type { Order } from "../ipc";
import { useHandPause } from "../lib/handPause";
import { orderStage } from "../lib/orderRules";
import { PrintBar } from "../printing/PrintBar";
import { DetailActions } from "./DetailActions";
import { CustomerAndCourier, DetailHeader, DetailItems, OrderHistory, StatusBanner } from "./OrderDetailParts";
import { shownButtons } from "./detailRules";
import { useFreshOrder } from "./useFreshOrder";
import { useOrderActions } from "./useOrderActions";

export function OrderDetail({ order: boardCopy }: { order: Order }) {
  const board = useBoard();
  const runner = useOrderActions();
  const { order, timeline, historyError } = useFreshOrder(boardCopy);
  const stage = orderStage(order);
  const article = useRef<HTMLElement>(null);
  const buttons = shownButtons(order);
  const ready = useHandPause(article, buttons, { appear: "underPointer", change: "always" });

  return (
    <article
      ref={article}
      className="card flex h-full min-h-0 flex-col overflow-hidden"
      data-testid="order-detail"
      data-order-id={order.id}
      {...{ [FOCUS_LANDING]: "" }}
    >
      <div className="min-h-0 flex-1 overflow-y-auto" data-testid="order-detail-scroll">
        {/* What to cook comes right under the order's state: a short window
            shows the items and the total first, the rest scrolls. */}
        <DetailHeader order={order} />
        <StatusBanner order={order} stage={stage} />
        <div className="px-5 pt-2 pb-3">
          <DetailItems order={order} />
        </div>
        <CustomerAndCourier order={order} />
        <div className="border-t border-border px-5 py-2.5">
          <PrintBar order={order} />
        </div>
        <div className="px-5 pt-1 pb-4">
          <OrderHistory timeline={timeline} error={historyError} />
        </div>
      </div>
      <DetailActions order={order} stage={stage} runner={runner} offline={!board.online} ready={ready} buttons={buttons} />
    </article>
  );
}
