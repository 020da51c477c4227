import { useUpdates } from "./UpdateProvider";

/**
 * The updater card of the settings' app tab. It shows nothing until the
 * updater's state is known, which the self-update area provides.
 */
export function UpdatesCard(_props: { manager: boolean }) {
  useUpdates();
  return null;
}
