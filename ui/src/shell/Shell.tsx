import { BoardProvider } from "../board/BoardProvider";
import { PrintProvider } from "../printing/PrintProvider";
import { UpdateProvider } from "../updates/UpdateProvider";
import { Layout, type ShellProps } from "./Layout";
import { NavigationProvider } from "../navigation/NavigationProvider";

/** What a signed-in user sees; it lives from sign-in to sign-out. */
export function Shell(props: ShellProps) {
  return (
    <BoardProvider>
      <NavigationProvider>
        <UpdateProvider>
          <PrintProvider>
            <Layout {...props} />
          </PrintProvider>
        </UpdateProvider>
      </NavigationProvider>
    </BoardProvider>
  );
}
