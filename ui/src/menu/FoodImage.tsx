// A dish photo. The page has no network of its own: a stored photo comes as a data URL from
// the native side, and a lazy one only once it is about to scroll into view.

import { useEffect, useRef, useState } from "react";

import { translate } from "../i18n/translate";
import { commandApi } from "../ipc";

export interface FoodImageProps {
  src: string | null;
  thumb?: boolean;
  alt: string;
  className?: string;
  lazy?: boolean;
}

const NEAR_VIEW = "400px 0px 400px 0px";

function DishCoverIcon() {
  return (
    <svg
      width={22}
      height={22}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.6}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      <path d="M4 15h16M6 15a6 6 0 0 1 12 0M12 6v3M3 18h18" />
    </svg>
  );
}

/** What a fetch gave for one reference and rendition. */
interface Fetched {
  key: string;
  url: string | null;
  failed: boolean;
}

export function FoodImage({ src, thumb = true, alt, className = "", lazy = false }: FoodImageProps) {
  const canObserve = typeof IntersectionObserver === "function";
  const [visible, setVisible] = useState(!(lazy && canObserve));
  const [fetched, setFetched] = useState<Fetched | null>(null);
  const holder = useRef<HTMLDivElement>(null);
  const direct = src?.startsWith("data:") ?? false;
  const key = `${thumb ? "thumb" : "full"}:${src ?? ""}`;

  useEffect(() => {
    if (visible || !holder.current) return;
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) {
          setVisible(true);
          observer.disconnect();
        }
      },
      { rootMargin: NEAR_VIEW },
    );
    observer.observe(holder.current);
    return () => observer.disconnect();
  }, [visible]);

  useEffect(() => {
    if (!src || direct || !visible) return;
    // An answer for a reference shown no longer, or after the picture went away, is dropped.
    let current = true;
    commandApi.menuImage(src, thumb).then(
      (url) => {
        if (current) setFetched({ key, url, failed: false });
      },
      () => {
        if (current) setFetched({ key, url: null, failed: true });
      },
    );
    return () => {
      current = false;
    };
  }, [src, thumb, visible, direct, key]);

  // A data URL is shown as it is; a reference shows what its own fetch gave.
  const mine = fetched?.key === key ? fetched : null;
  const shown = direct ? (mine?.failed ? null : src) : (mine?.url ?? null);
  const failed = mine?.failed ?? false;

  if (shown) {
    return (
      <img
        src={shown}
        alt={alt}
        draggable={false}
        className={`object-cover ${className}`}
        data-testid="food-image"
        onError={() => setFetched({ key, url: null, failed: true })}
      />
    );
  }
  return (
    <div
      ref={holder}
      role="img"
      aria-label={alt}
      data-testid={failed ? "food-image-failed" : "food-image-placeholder"}
      className={`flex flex-col items-center justify-center gap-1 bg-cream text-muted ${className}`}
    >
      <DishCoverIcon />
      {!src && lazy && <span className="text-[12.5px] font-semibold">{translate("menu.noPhoto")}</span>}
    </div>
  );
}
