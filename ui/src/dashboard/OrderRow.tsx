import { StatusChip } from "../board/StatusChip";
import { translate } from "../i18n/translate";
import type { Order } from "../ipc";
import { NOTE_NAME } from "../lib/nameForNote";
import { formatMoney } from "../lib/format";
import { itemCount, orderLabel, paymentLabel } from "../lib/orderRules";
import { minutesTextTimed } from "../lib/time";
import { useTimedText } from "../lib/useTimed";
import { WORK_STOP } from "../lib/workFocus";

const waitingFor = (minutes: number) => translate("dashboard.waitingFor", { minutes });

export interface OrderRowProps {
  order: Order;
  isNew: boolean;
  /** The table's first row, where the work on the dashboard is. */
  first?: boolean;
  onOpen: () => void;
}

/** One open order in the dashboard's table; it opens the order in the orders section. */
export function OrderRow({ order, isNew, first = false, onOpen }: OrderRowProps) {
  // The minutes go on in their cell alone: the row is not drawn again as they pass.
  const waited = useTimedText<HTMLTableCellElement>((now) => minutesTextTimed(order.createdAt, now, waitingFor));
  const pickup = order.deliveryType === "PICKUP";
  const name = order.customer?.fullName;
  return (
    <tr
      role="link"
      tabIndex={0}
      data-testid="order-row"
      data-order-id={order.id}
      data-new={isNew ? "true" : undefined}
      {...(first && { [WORK_STOP]: "" })}
      onClick={onOpen}
      onKeyDown={(e) => {
        // A link: Enter opens it (Space scrolls the page, as on any link).
        if (e.key === "Enter") {
          e.preventDefault();
          onOpen();
        }
      }}
      className={`cursor-pointer transition-colors hover:bg-cream ${isNew ? "bg-sun-tint/60" : ""}`}
    >
      <td className="px-4 py-3 font-display text-[14.5px] font-bold text-ink whitespace-nowrap" {...{ [NOTE_NAME]: "" }}>
        {isNew && <span aria-hidden="true" className="mr-2 inline-block size-2 rounded-full bg-warn align-middle" />}
        {orderLabel(order.orderNumber, order.id)}
      </td>
      <td className="px-4 py-3">
        <div className="flex flex-col items-start gap-0.5">
          <StatusChip status={order.status} />
          {name && <span className="text-[12.5px] text-muted">{name}</span>}
        </div>
      </td>
      <td className="px-4 py-3 text-ink-soft whitespace-nowrap">{translate(pickup ? "dashboard.pickup" : "dashboard.delivery")}</td>
      <td ref={waited} className="px-4 py-3 font-semibold text-ink-soft tabular-nums whitespace-nowrap" />
      <td className="px-4 py-3 text-right">
        <div className="font-semibold text-ink tabular-nums whitespace-nowrap">{formatMoney(order.total)}</div>
        <div className="text-[12.5px] text-muted">
          {translate("dashboard.items", { count: itemCount(order) })}
          {" · "}
          {paymentLabel(order)}
        </div>
      </td>
    </tr>
  );
}
