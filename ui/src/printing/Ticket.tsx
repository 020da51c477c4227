import type { ReactNode } from "react";
import { translate } from "../i18n/translate";
import type { Order, PaperSize, PrintKind } from "../ipc";
import { formatDateTime, formatMoney, formatTime } from "../lib/format";
import { AddOnLines } from "../components/AddOnLines";
import { addressLines, cashToCollect, itemCount, lineTotal, orderLabel, paymentLabel, statusText } from "../lib/orderRules";
import { TICKET_WIDTH_MM } from "./printRules";

/** What the ticket host shows while one print lays its ticket out. */
export interface TicketData {
  order: Order;
  kind: PrintKind;
  paper: PaperSize;
  reprint: boolean;
  /** ISO time of the moment the ticket was laid out. */
  printedAt: string;
  sample: boolean;
}

export interface TicketProps extends TicketData {
  restaurantName: string;
  restaurantPhone?: string | null;
  restaurantAddress?: string | null;
}

/** Type sizes in points: the first on a 58 mm roll, the second on the wider papers. */
function pt(paper: PaperSize, narrow: number, wide: number): string {
  return `${paper === "58" ? narrow : wide}pt`;
}

function Separator() {
  return <div className="my-[1.6mm] border-t border-dashed border-black" />;
}

function Row({ label, value, bold = false, size }: { label: ReactNode; value: ReactNode; bold?: boolean; size?: string }) {
  return (
    <div className={`flex items-start justify-between gap-[2mm] ${bold ? "font-bold" : ""}`} style={{ fontSize: size }}>
      <span className="shrink-0">{label}</span>
      <span className="min-w-0 text-right break-words">{value}</span>
    </div>
  );
}

/**
 * A kitchen ticket or customer receipt as it goes to the printer: black on white, as wide in
 * millimetres as the paper allows, in point sizes a thermal printer renders sharply.
 */
export function Ticket({
  order,
  kind,
  paper,
  reprint,
  printedAt,
  sample,
  restaurantName,
  restaurantPhone,
  restaurantAddress,
}: TicketProps) {
  const kitchen = kind === "kitchen";
  const pickup = order.deliveryType === "PICKUP";
  const note = order.address?.comment?.trim() ?? "";
  const address = addressLines(order);
  const collect = cashToCollect(order);

  return (
    <div
      data-testid="ticket"
      data-kind={kind}
      className="ticket bg-white font-body leading-[1.25] text-black"
      style={{ width: `${TICKET_WIDTH_MM[paper]}mm`, fontSize: pt(paper, 10.5, 11.5) }}
    >
      {sample && (
        <div className="mb-[1.6mm] border-2 border-solid border-black py-[0.8mm] text-center font-bold">
          {translate("print.ticket.sample")}
        </div>
      )}
      {reprint && (
        <div data-testid="ticket-reprint" className="mb-[1.6mm] border-2 border-dashed border-black py-[0.8mm] text-center font-bold">
          {translate("print.reprinted")}
        </div>
      )}

      <div className="text-center font-bold">
        {kitchen ? `${translate("print.ticket.kitchenTitle")} · ${restaurantName}` : restaurantName}
      </div>
      {!kitchen && restaurantAddress && (
        <div data-testid="ticket-restaurant-address" className="text-center break-words">
          {restaurantAddress}
        </div>
      )}
      {!kitchen && restaurantPhone && (
        <div data-testid="ticket-restaurant-phone" className="text-center">
          {restaurantPhone}
        </div>
      )}
      <div
        data-testid="ticket-number"
        className="my-[0.8mm] text-center leading-tight font-extrabold break-words"
        style={{ fontSize: pt(paper, 18, 22) }}
      >
        {orderLabel(order.orderNumber, order.id)}
      </div>
      <div className="text-center font-bold">{translate(pickup ? "print.ticket.pickup" : "print.ticket.delivery")}</div>

      <Separator />
      <Row label={translate("print.ticket.created")} value={formatDateTime(order.createdAt)} />
      {kitchen && <Row label={translate("print.ticket.status")} value={statusText(order.status)} />}
      {kitchen && order.estimatedReadyAt && <Row bold label={translate("print.ticket.ready")} value={formatTime(order.estimatedReadyAt)} />}
      <Separator />

      {kitchen ? (
        <>
          <ul data-testid="ticket-items" className="flex flex-col gap-[1.2mm]">
            {order.items.map((item, i) => (
              <li key={i} className="flex gap-[1.5mm] font-bold" style={{ fontSize: pt(paper, 12, 14) }}>
                <span className="shrink-0">{item.quantity}×</span>
                <div className="ticket-addons min-w-0 break-words" style={{ fontSize: pt(paper, 11, 12.5) }}>
                  <span style={{ fontSize: pt(paper, 12, 14) }}>{item.name}</span>
                  <AddOnLines item={item} withPrices={false} />
                </div>
              </li>
            ))}
          </ul>
          <div className="mt-[1mm] text-right">{translate("print.ticket.items", { count: itemCount(order) })}</div>
          {note && (
            <>
              <Separator />
              <div className="font-bold">{translate("print.ticket.note")}:</div>
              <div data-testid="ticket-note" className="font-bold break-words" style={{ fontSize: pt(paper, 11.5, 13) }}>
                {note}
              </div>
            </>
          )}
        </>
      ) : (
        <>
          <ul data-testid="ticket-items" className="flex flex-col gap-[1.2mm]">
            {order.items.map((item, i) => (
              <li key={i}>
                <div className="break-words">{item.name}</div>
                <div className="ticket-addons pl-[2mm]">
                  <AddOnLines item={item} />
                </div>
                <div className="flex justify-between gap-[2mm]">
                  <span>{`${item.quantity} × ${formatMoney(item.unitPrice)}`}</span>
                  <span className="font-semibold">{lineTotal(item)}</span>
                </div>
              </li>
            ))}
          </ul>
          <Separator />
          <Row label={translate("detail.subtotal")} value={formatMoney(order.subtotal)} />
          {!pickup && <Row label={translate("detail.deliveryFee")} value={formatMoney(order.deliveryFee)} />}
          {order.discount > 0 && (
            <Row
              label={`${translate("detail.discount")}${order.promoCode ? ` (${order.promoCode})` : ""}`}
              value={`−${formatMoney(order.discount)}`}
            />
          )}
          <div data-testid="ticket-total" className="font-extrabold">
            <Row label={translate("detail.total")} value={formatMoney(order.total)} size={pt(paper, 13, 15)} />
          </div>
          <Separator />
          <Row label={translate("print.ticket.payment")} value={paymentLabel(order)} />
          {collect > 0 && <Row bold label={translate("print.ticket.collect")} value={formatMoney(collect)} />}
          {order.customer && (
            <>
              <Separator />
              <Row
                label={translate("print.ticket.customer")}
                value={order.customer.phone ? `${order.customer.fullName}, ${order.customer.phone}` : order.customer.fullName}
              />
            </>
          )}
          {address.length > 0 && <Row label={translate("print.ticket.address")} value={address.join(", ")} />}
          {note && <Row label={translate("print.ticket.note")} value={note} />}
          <Separator />
          <div className="text-center">{translate("print.ticket.thanks")}</div>
          <div className="text-center" style={{ fontSize: "9pt" }}>
            {translate("print.ticket.notFiscal")}
          </div>
        </>
      )}

      <div className="mt-[1.6mm] text-center" style={{ fontSize: "8.5pt" }}>
        {reprint
          ? translate("print.reprintedAt", { time: formatDateTime(printedAt) })
          : translate("print.ticket.printedAt", { time: formatDateTime(printedAt) })}
      </div>
    </div>
  );
}
