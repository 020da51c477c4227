// The menu screen's copy of the menu: loaded on mount and on request, and
// changed by the answers of the switches and the editor. Only the answer of the
// newest load is applied: an older one would bring back what the switches and
// the editor have changed since.

import { useCallback } from "react";
import { commandApi, type MenuFood, type MenuLoad } from "../ipc";
import { useLoad, type Loaded } from "../lib/useLoad";
import { useApiErrorHandler } from "../session/SessionProvider";

export interface MenuCopy {
  state: Loaded<MenuLoad>;
  loadMenu: () => Promise<void>;
  /** Changes the dishes of the load they belong to; a newer load started meanwhile wins. */
  changeFoods: (change: (foods: MenuFood[]) => MenuFood[]) => void;
}

export function useMenuLoad(): MenuCopy {
  const { state, reload, set } = useLoad(() => commandApi.menuLoad(), [], { onError: useApiErrorHandler() });
  const changeFoods = useCallback(
    (change: (foods: MenuFood[]) => MenuFood[]) => set((menu) => ({ ...menu, foods: change(menu.foods) })),
    [set],
  );
  return { state, loadMenu: reload, changeFoods };
}
