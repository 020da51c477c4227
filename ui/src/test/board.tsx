import { render } from "@testing-library/react";
import type { ReactNode } from "react";
import { BoardProvider, useBoard, type Board } from "../board/BoardProvider";
import { PrintProvider } from "../printing/PrintProvider";
import { NavigationProvider, useNavigation, type Navigation } from "../navigation/NavigationProvider";
import { SessionProvider, useSession } from "../session/SessionProvider";
import { installFakeShell, type Answer } from "./fakeShell";
import { session, panel } from "./fixtures";
import { CONNECTED, SUMMARY, ordersPage } from "./orders";

export interface Probe {
  board: Board;
  navigation: Navigation;
  sessionKind: string;
}

/**
 * Renders `ui` inside a board whose native side answers from `answers` (a
 * healthy, connected desk with no orders unless told otherwise), with the print
 * flow around it as the shell has it. The probe always holds the latest board
 * and navigation.
 */
export function renderWithBoard(ui: ReactNode, answers: Record<string, Answer> = {}) {
  const shell = installFakeShell({
    restore_session: session(),
    get_restaurant_state: panel(),
    get_restaurant_summary: SUMMARY,
    list_orders: ordersPage([]),
    get_connection_status: CONNECTED,
    start_live_events: true,
    diag_order_shown: null,
    ...answers,
  });
  const probe = {} as Probe;
  function Spy() {
    probe.board = useBoard();
    probe.navigation = useNavigation();
    probe.sessionKind = useSession().state.kind;
    return null;
  }
  const view = render(
    <SessionProvider>
      <BoardProvider>
        <NavigationProvider>
          <PrintProvider>
            <Spy />
            {ui}
          </PrintProvider>
        </NavigationProvider>
      </BoardProvider>
    </SessionProvider>,
  );
  return { shell, probe, view };
}
