// The menu's in-stock switches, for one dish from its card or for the whole
// selection: a dish already being switched is not sent again, and each answer
// is put into the menu's copy.

import { useRef, useState } from "react";
import type { ToastTone } from "../components/Toast";
import { commandApi, errorText, type MenuFood } from "../ipc";
import { useApiErrorHandler } from "../session/SessionProvider";
import { availabilityDone, availabilityFailed } from "./availabilityRules";
import { upsertFood } from "./menuModel";

export interface AvailabilitySwitch {
  /** The dishes being switched now. */
  busy: ReadonlySet<string>;
  setAvailability: (ids: readonly string[], target: boolean, single?: string) => Promise<void>;
}

export function useAvailability({
  changeFoods,
  notify,
  onSwitched,
}: {
  changeFoods: (change: (foods: MenuFood[]) => MenuFood[]) => void;
  notify: (text: string, tone: ToastTone) => void;
  /** After a switch went through (the selection is let go). */
  onSwitched: () => void;
}): AvailabilitySwitch {
  const handleError = useApiErrorHandler();
  const [busy, setBusy] = useState<ReadonlySet<string>>(new Set());
  const inFlight = useRef(new Set<string>());

  const setAvailability = async (ids: readonly string[], target: boolean, single?: string) => {
    const sent = ids.filter((id) => !inFlight.current.has(id));
    if (sent.length === 0) return;
    for (const id of sent) inFlight.current.add(id);
    setBusy((b) => new Set([...b, ...sent]));
    try {
      const answered = await commandApi.menuSetAvailability(sent, target);
      const wanted = new Set(sent);
      changeFoods((list) => answered.filter((f) => wanted.has(f.id)).reduce(upsertFood, list));
      notify(availabilityDone(target, sent.length, single), "success");
      onSwitched();
    } catch (failure) {
      notify(availabilityFailed(errorText(handleError(failure)), single), "danger");
    } finally {
      for (const id of sent) inFlight.current.delete(id);
      setBusy((b) => new Set([...b].filter((id) => !sent.includes(id))));
    }
  };

  return { busy, setAvailability };
}
