import { stageTone } from "../board/boardRules";
import { Chip } from "../components/Chip";
import { translate } from "../i18n/translate";
import type { Order } from "../ipc";
import { formatMoney, formatTime } from "../lib/format";
import { NOTE_NAME } from "../lib/nameForNote";
import { courierLine, itemCount, itemsSummary, orderLabel, orderStage, paymentLabel, statusText } from "../lib/orderRules";
import { minutesReachedTimed, minutesSince, minutesTextTimed } from "../lib/time";
import { useTimed, useTimedText } from "../lib/useTimed";
import { WORK_STOP } from "../lib/workFocus";

export interface OrderCardProps {
  order: Order;
  selected: boolean;
  isNew: boolean;
  onSelect: (orderId: string) => void;
  /** Whether Tab stops at it; a list of cards stops at one only, which is where the work is. */
  tabStop?: boolean;
}

/** From this many minutes on, a wait is shown as long. */
const LONG_WAIT_MINUTES = 15;
const NOT_WAITING = { value: false, until: null };
const waitingFor = (minutes: number) => translate("orders.waiting", { minutes });

/** One order in the orders screen's list. */
export function OrderCard({ order, selected, isNew, onSelect, tabStop = true }: OrderCardProps) {
  const stage = orderStage(order);
  const pickup = order.deliveryType === "PICKUP";
  const open = stage !== "DONE" && stage !== "CLOSED";
  // Only an open order's wait is shown, and so only its count goes on: written into its text
  // as the minutes pass, while the card is drawn again only once, when the wait turns long.
  const waiting = open && minutesSince(order.createdAt) !== null;
  const long = useTimed((now) => (waiting ? minutesReachedTimed(order.createdAt, now, LONG_WAIT_MINUTES) : NOT_WAITING));
  const waited = useTimedText<HTMLSpanElement>((now) => minutesTextTimed(order.createdAt, now, waitingFor));
  const name = order.customer?.fullName;
  const extra = stage === "NEW" || stage === "CLOSED" ? null : (courierLine(order) ?? paymentLabel(order));

  return (
    <button
      type="button"
      data-testid="order-card"
      data-order-id={order.id}
      data-new={isNew ? "true" : undefined}
      aria-current={selected ? "true" : undefined}
      tabIndex={tabStop ? 0 : -1}
      {...(tabStop && { [WORK_STOP]: "" })}
      onClick={() => onSelect(order.id)}
      className={`flex w-full flex-col gap-1.5 rounded-control border p-3.5 text-left transition-colors ${
        selected
          ? "border-brand-ink bg-brand-tint shadow-card"
          : isNew
            ? "border-sun bg-sun-tint/70 hover:bg-sun-tint"
            : "border-border bg-white hover:bg-cream"
      }`}
    >
      <div className="flex w-full items-start gap-2">
        <div className="flex min-w-0 flex-1 flex-col gap-0.5">
          <div className="flex flex-wrap items-center gap-2">
            <span className="font-display text-[15.5px] font-bold text-ink" {...{ [NOTE_NAME]: "" }}>
              {orderLabel(order.orderNumber, order.id)}
            </span>
            {isNew && (
              <span className="chip bg-warn px-2 py-0.5 text-[11px] text-white" data-testid="new-badge">
                {translate("orders.newBadge")}
              </span>
            )}
            <Chip tone={pickup ? "brand" : "neutral"}>{translate(pickup ? "dashboard.pickup" : "dashboard.delivery")}</Chip>
          </div>
          <span className="truncate text-[12.5px] text-muted">
            {formatTime(order.createdAt)}
            {waiting && (
              <>
                {" · "}
                <span ref={waited} className={long ? "font-semibold text-warn" : ""} />
              </>
            )}
            {name ? ` · ${name}` : ""}
          </span>
        </div>
        <div className="flex shrink-0 flex-col items-end">
          <span className="font-semibold text-ink tabular-nums">{formatMoney(order.total)}</span>
          <span className="text-[12px] text-muted">{translate("orders.itemCount", { count: itemCount(order) })}</span>
        </div>
      </div>
      <p className="line-clamp-2 text-[13.5px] text-ink-soft">{itemsSummary(order)}</p>
      <div className="flex flex-wrap items-center gap-2 text-[12.5px] text-muted">
        <Chip tone={stageTone(stage)}>{statusText(order.status)}</Chip>
        {extra !== null && <span className="truncate">{extra}</span>}
      </div>
    </button>
  );
}
