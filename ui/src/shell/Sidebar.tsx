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

export function Sidebar({ compact, role, active, version, waiting, onNavigate }: SidebarProps) {
  return (
    <aside
      data-testid="sidebar"
      data-compact={compact}
      className="flex min-h-0 flex-col bg-[linear-gradient(180deg,#3b0764_0%,#4c1d95_100%)] text-white"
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
          const badge = id === "orders" && waiting > 0 ? translate("nav.newOrders", { count: waiting }) : null;
          return (
            <button
              key={id}
              type="button"
              data-testid={`nav-${id}`}
              aria-current={current ? "page" : undefined}
              aria-label={compact ? label : undefined}
              title={badge ?? (compact ? label : undefined)}
              onClick={() => onNavigate(id)}
              className={`relative flex min-h-11 items-center gap-3 rounded-control text-[14.5px] font-semibold transition-colors ${
                compact ? "justify-center px-0" : "px-3"
              } ${current ? "bg-white text-brand shadow-card" : "text-white/80 hover:bg-white/10 hover:text-white"}`}
            >
              <Icon size={20} />
              {!compact && <span className="flex-1 text-left">{label}</span>}
              {badge !== null && (
                <span
                  data-testid={`nav-${id}-badge`}
                  aria-label={badge}
                  className={`grid min-w-5 place-items-center rounded-chip bg-sun px-1.5 text-[11.5px] leading-5 font-bold text-cta-ink ${
                    compact ? "absolute top-0.5 right-1" : ""
                  }`}
                >
                  {waiting}
                </span>
              )}
            </button>
          );
        })}
      </nav>

      <div
        className={`shrink-0 border-t border-white/10 py-4 text-[12px] text-white/55 ${compact ? "text-center" : "px-5"}`}
        data-testid="sidebar-version"
      >
        {compact
          ? version || "—"
          : version
            ? translate("app.version", { version })
            : translate("app.forWindows")}
      </div>
    </aside>
  );
}
