// The one question before signing out, whichever "Chiqish" asked it (the top bar's or the
// profile tab's): it says that the ring stops, and how many orders wait while any do. It opens
// with the focus on its cancel button, so an Enter pressed out of habit keeps the desk signed
// in; Escape and cancel give the focus back to the button that asked.

import { useState } from "react";
import { useBoard } from "../board/BoardProvider";
import { ConfirmDialog } from "../components/Dialog";
import { translate } from "../i18n/translate";
import { countWaiting } from "../lib/orderRules";

export interface SignOutQuestionProps {
  onSignOut: () => Promise<void>;
  onClose: () => void;
}

export function SignOutQuestion({ onSignOut, onClose }: SignOutQuestionProps) {
  const board = useBoard();
  const [busy, setBusy] = useState(false);
  const waiting = countWaiting(board.data.orders);

  const signOut = async () => {
    setBusy(true);
    try {
      await onSignOut();
    } catch {
      // The provider signs out on the interface side whatever the answer.
    } finally {
      setBusy(false);
    }
  };

  return (
    <ConfirmDialog
      title={translate("settings.profile.logoutConfirmTitle")}
      body={
        <>
          {translate("settings.profile.logoutConfirmBody")}
          {waiting > 0 && (
            <span className="mt-3 block font-semibold text-warn" data-testid="logout-waiting">
              {translate("topbar.signOutWaiting", { count: waiting })}
            </span>
          )}
        </>
      }
      confirmLabel={translate("settings.profile.logout")}
      busy={busy}
      onConfirm={() => void signOut()}
      onClose={onClose}
      testId="logout-question"
      focusCancel
    />
  );
}
