// The new-order pop-up's head: its title, whether the ring played, how many
// orders wait, and the way back and forth among the queued orders (which Tab
// reaches after the actions; ← and → walk it from anywhere in the pop-up), open
// also while an answer of one of them is on its way. Its tips are drawn by the
// page (data-tip), so none is left on screen once the pop-up has gone.

import { BellIcon } from "../../components/icons";
import { translate } from "../../i18n/translate";
import { positionText } from "./popupRules";
import { POPUP_STOPS } from "./popupStops";

const NAV_BUTTON =
  "grid size-9 place-items-center rounded-control bg-white/10 pb-0.5 text-[24px] leading-none font-bold hover:not-disabled:bg-white/20 disabled:opacity-40";

export interface PopupHeaderProps {
  titleId: string;
  silent: boolean;
  waitingCount: number;
  /** The shown order's place in the queue and the queue's length. */
  at: number;
  queued: number;
  onMove: (to: number) => void;
}

export function PopupHeader({ titleId, silent, waitingCount, at, queued, onMove }: PopupHeaderProps) {
  return (
    <div className="dark-surface flex shrink-0 items-center gap-3 bg-brand-deep px-6 py-3.5 text-white short:py-2.5">
      <span className="grid size-10 shrink-0 place-items-center rounded-full bg-sun text-brand-deep short:size-9">
        <BellIcon size={22} />
      </span>
      <h2 id={titleId} className="font-display text-[20px] font-bold tracking-wide text-sun">
        {translate("popup.title")}
      </h2>
      <div className="ml-auto flex items-center gap-2">
        {silent && (
          <span className="chip bg-white/15 text-white" data-testid="incoming-silent">
            {translate("popup.silent")}
          </span>
        )}
        <span className="chip bg-sun text-brand-deep" data-testid="incoming-waiting">
          {translate("popup.waiting", { count: waitingCount })}
        </span>
        {queued > 1 && (
          <div className="flex items-center gap-1" data-testid="incoming-nav" data-popup-stops={POPUP_STOPS.queue}>
            <button
              type="button"
              aria-label={translate("popup.prev")}
              data-tip={translate("popup.prev")}
              disabled={at === 0}
              onClick={() => onMove(at - 1)}
              data-testid="incoming-prev"
              className={NAV_BUTTON}
            >
              ‹
            </button>
            <span className="min-w-12 text-center text-[14px] font-bold tabular-nums" data-testid="incoming-position">
              {positionText(at, queued)}
            </span>
            <button
              type="button"
              aria-label={translate("popup.next")}
              data-tip={translate("popup.next")}
              disabled={at >= queued - 1}
              onClick={() => onMove(at + 1)}
              data-testid="incoming-next"
              className={NAV_BUTTON}
            >
              ›
            </button>
          </div>
        )}
      </div>
    </div>
  );
}
