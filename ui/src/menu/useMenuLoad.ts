// The menu screen's copy of the menu: loaded on mount and on request, and
// changed by the answers of the switches and the editor. Only the answer of the
// newest load is applied: an older one would bring back what the switches and
// the editor have changed since.

import { useCallback, useEffect, useRef, useState } from "react";
import { commandApi, type ApiError, type MenuFood, type MenuLoad } from "../ipc";
import { useApiErrorHandler } from "../session/SessionProvider";

export type Load = { phase: "loading" } | { phase: "ready"; menu: MenuLoad } | { phase: "error"; error: ApiError };

export interface MenuCopy {
  load: Load;
  loadMenu: () => Promise<void>;
  /** Changes the dishes of the load they belong to; a newer load started meanwhile wins. */
  changeFoods: (change: (foods: MenuFood[]) => MenuFood[]) => void;
}

export function useMenuLoad(): MenuCopy {
  const handleError = useApiErrorHandler();
  const [load, setLoad] = useState<Load>({ phase: "loading" });
  const loads = useRef(0);

  const loadMenu = useCallback((): Promise<void> => {
    const mine = ++loads.current;
    return commandApi.menuLoad().then(
      (menu) => {
        if (mine === loads.current) setLoad({ phase: "ready", menu });
      },
      (failure: unknown) => {
        const error = handleError(failure);
        if (mine === loads.current) setLoad({ phase: "error", error });
      },
    );
  }, [handleError]);

  useEffect(() => {
    void loadMenu();
    return () => {
      loads.current += 1;
    };
  }, [loadMenu]);

  const changeFoods = useCallback(
    (change: (foods: MenuFood[]) => MenuFood[]) =>
      setLoad((current) =>
        current.phase === "ready" ? { ...current, menu: { ...current.menu, foods: change(current.menu.foods) } } : current,
      ),
    [],
  );

  return { load, loadMenu, changeFoods };
}
