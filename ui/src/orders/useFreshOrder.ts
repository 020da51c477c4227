// The order detail reads its order again whenever the board's copy moves, for
// the history and the freshest state; only the latest read's answer counts,
// and none after the detail is gone.

import { useEffect, useState } from "react";
import { translate } from "../i18n/translate";
import { commandApi, toApiError, type Order, type TimelineEvent } from "../ipc";
import { shownCopy } from "./detailRules";

export interface FreshOrder {
  /** The copy to show: the read one unless the board holds a newer one. */
  order: Order;
  /** The history of the shown order once read. */
  timeline: TimelineEvent[] | undefined;
  /** Why the last read failed; gone once the next read starts. */
  historyError: string | null;
}

export function useFreshOrder(boardCopy: Order): FreshOrder {
  const [fetched, setFetched] = useState<Order | null>(null);
  const [failure, setFailure] = useState<{ read: string; text: string } | null>(null);

  const { id, updatedAt, status } = boardCopy;
  const read = `${id} ${updatedAt ?? ""} ${status}`;
  useEffect(() => {
    let latest = true;
    commandApi.getOrder(id).then(
      (answer) => {
        if (latest) setFetched(answer);
      },
      (failed: unknown) => {
        if (!latest) return;
        const error = toApiError(failed);
        const text = translate(error.kind === "notFound" ? "detail.notFound" : "detail.historyUnavailable");
        setFailure({ read, text });
      },
    );
    return () => {
      latest = false;
    };
  }, [id, read]);

  const order = shownCopy(boardCopy, fetched);
  return {
    order,
    timeline: fetched?.id === order.id ? fetched.timeline : undefined,
    historyError: failure?.read === read ? failure.text : null,
  };
}
