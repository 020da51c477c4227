import { useEffect, useState } from "react";

/** Below this inner width the sidebar shows icons only. */
export const COMPACT_BELOW = 1200;

const isCompact = () => window.innerWidth < COMPACT_BELOW;

export function useCompact(): boolean {
  const [compact, setCompact] = useState(isCompact);
  useEffect(() => {
    const update = () => setCompact(isCompact());
    window.addEventListener("resize", update);
    update();
    return () => window.removeEventListener("resize", update);
  }, []);
  return compact;
}
