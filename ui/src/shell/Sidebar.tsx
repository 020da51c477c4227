import { useState, type FocusEvent, type MouseEvent } from "react";
import { BrandIcon } from "../components/BrandIcon";
import { translate } from "../i18n/translate";
import type { RestaurantRole } from "../ipc";
import { sidebarSections } from "./sections";

export interface SidebarProps {
  compact: boolean;
  role: RestaurantRole;
  active: string;
  version: string;
  waiting: number;
  onNavigate: (section: string) => void;
}

/** Where the compact sidebar's name of a section shows: beside its icon, over the screen. */
interface Tip {
  id: string;
  left: number;
  top: number;
}

export function Sidebar({ compact, role, active, version, waiting, onNavigate }: SidebarProps) {
  const [tip, setTip] = useState<Tip | null>(null);
  // The section just clicked: its name stays away until the pointer or the focus leaves it,
  // for the screen it opened (the orders' tabs) lies right beside the icon.
  const [chosen, setChosen] = useState<string | null>(null);
  const shownTip = compact ? tip : null;
  const showTip = (id: string) => (e: MouseEvent<HTMLElement> | FocusEvent<HTMLElement>) => {
    // A click's focus is no reason for a second name; the pointer's hover is.
    if (e.type === "focus" && !e.currentTarget.matches(":focus-visible")) return;
    if (id === chosen) return;
    const box = e.currentTarget.getBoundingClientRect();
    setTip({ id, left: box.right + 8, top: box.top + box.height / 2 });
  };
  const leave = (id: string) => () => {
    setChosen(null);
    setTip((t) => (t?.id === id ? null : t));
  };
  const badgeText = (id: string) => (id === "orders" && waiting > 0 ? translate("nav.newOrders", { count: waiting }) : null);
  const tipSection = shownTip && sidebarSections(role).find((s) => s.id === shownTip.id);
  const tipBadge = shownTip && badgeText(shownTip.id);

  return (
    <aside
      data-testid="sidebar"
      data-compact={compact}
      className="dark-surface flex min-h-0 flex-col bg-[linear-gradient(180deg,#3b0764_0%,#4c1d95_100%)] text-white"
    >
      <div className={`flex h-[72px] shrink-0 items-center gap-3 ${compact ? "justify-center" : "px-5"}`}>
        <BrandIcon size={36} />
        {!compact && (
          <div className="flex flex-col leading-tight">
            <span className="font-display text-[17px] font-bold">{translate("app.name")}</span>
            <span className="text-[12px] font-semibold text-white/65">{translate("app.product")}</span>
          </div>
        )}
      </div>

      <nav aria-label="Asosiy bo'limlar" className="sidebar-scroll flex min-h-0 flex-1 flex-col gap-1 overflow-y-auto px-3 py-3">
        {sidebarSections(role).map(({ id, titleKey, Icon }) => {
          const label = translate(titleKey);
          const current = id === active;
          const badge = badgeText(id);
          return (
            <button
              key={id}
              type="button"
              data-testid={`nav-${id}`}
              aria-current={current ? "page" : undefined}
              title={compact ? undefined : (badge ?? undefined)}
              onClick={() => {
                setTip(null);
                setChosen(id);
                onNavigate(id);
              }}
              onMouseEnter={compact ? showTip(id) : undefined}
              onFocus={compact ? showTip(id) : undefined}
              onMouseLeave={leave(id)}
              onBlur={leave(id)}
              className={`relative flex min-h-11 items-center gap-3 rounded-control text-[14.5px] font-semibold transition-colors ${
                compact ? "justify-center px-0" : "px-3"
              } ${current ? "bg-white text-brand shadow-card" : "text-white/80 hover:bg-white/10 hover:text-white"}`}
            >
              <Icon size={20} />
              {/* Named by the section and, for the orders, the waiting count, at both widths. */}
              <span className={compact ? "sr-only" : "flex-1 text-left"}>{label}</span>
              {badge !== null && (
                <span
                  data-testid={`nav-${id}-badge`}
                  aria-hidden="true"
                  className={`grid min-w-5 place-items-center rounded-chip bg-sun px-1.5 text-[11.5px] leading-5 font-bold text-cta-ink ${
                    compact ? "absolute top-0.5 right-1" : ""
                  }`}
                >
                  {waiting}
                </span>
              )}
              {badge !== null && <span className="sr-only">{`, ${badge}`}</span>}
            </button>
          );
        })}
      </nav>
      {/* Said when the count changes, wherever the focus is. */}
      <span role="status" className="sr-only" data-testid="waiting-status">
        {waiting > 0 ? translate("nav.newOrders", { count: waiting }) : ""}
      </span>

      {/* The browser's own tooltip sits under the pointer, over the next icon,
          and is cut at the window's edge; this one stands beside the icon. */}
      {shownTip && tipSection && (
        <div
          role="tooltip"
          data-testid="sidebar-tip"
          style={{ left: shownTip.left, top: shownTip.top }}
          className="pointer-events-none fixed z-[70] flex -translate-y-1/2 flex-col rounded-lg bg-brand-deep px-3 py-1.5 text-[13px] font-semibold whitespace-nowrap text-white shadow-float"
        >
          <span>{translate(tipSection.titleKey)}</span>
          {tipBadge && <span className="text-[12px] font-medium text-sun">{tipBadge}</span>}
        </div>
      )}

      <div
        className={`shrink-0 border-t border-white/10 py-4 text-[12px] text-white/55 ${compact ? "text-center" : "px-5"}`}
        data-testid="sidebar-version"
      >
        {compact ? version || "—" : version ? translate("app.version", { version }) : translate("app.forWindows")}
      </div>
    </aside>
  );
}
