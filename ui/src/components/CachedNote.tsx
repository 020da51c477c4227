import { translate } from "../i18n/translate";
import { useLasting } from "../lib/useLasting";
import { Chip } from "./Chip";

/**
 * A refresh may answer from the stored page for a moment before the platform
 * does; only a list that stays the stored one is worth a word.
 */
export const CACHED_NOTE_AFTER_MS = 5_000;

/** "keshdan", once the shown list has come from the cache for a while. */
export function CachedNote({ fromCache }: { fromCache: boolean }) {
  const lasting = useLasting(fromCache, CACHED_NOTE_AFTER_MS);
  if (!lasting) return null;
  return <Chip testId="cached-note">{translate("dashboard.cached")}</Chip>;
}
