import { translate } from "../i18n/translate";
import type { OrderItem } from "../ipc";
import { formatMoney } from "../lib/format";

/** The add-ons chosen for one item, one per line. */
export function AddOnLines({ item, withPrices = true }: { item: OrderItem; withPrices?: boolean }) {
  const shown = item.modifiers.filter((m) => m.name.trim() !== "");
  if (shown.length === 0) return null;
  return (
    <ul data-testid="item-addons" className="mt-0.5 flex flex-col gap-0.5 text-[13px] text-muted">
      {shown.map((m, i) => (
        <li key={i} data-testid="item-addon">
          <span aria-hidden="true">+ </span>
          {m.group !== "" && `${m.group}: `}
          {m.name}
          {withPrices && (
            <>
              {" ("}
              <span data-testid="item-addon-price">{m.priceDelta > 0 ? `+${formatMoney(m.priceDelta)}` : translate("addons.free")}</span>
              {")"}
            </>
          )}
        </li>
      ))}
    </ul>
  );
}
