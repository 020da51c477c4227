/*
 * Builds the command rows for the notification setting and the test notification; the second uses
 * a lambda to hand notifications_test the shell from the app handle.
 */
#include "events/commands.hpp"

#include "auth/session_slot.hpp"
#include "events/notification_status.hpp"
#include "events/toaster.hpp"

namespace tavrena::commands {

Rows events_rows() {
  return {
      row("notifications_status", Mode::Sync, {}, notifications_status),
      row("notifications_test", Mode::Async, {},
          [](const AppHandle& app, const SessionSlot& session, Toaster& toaster) {
            return notifications_test(app.shell, session, toaster);
          }),
  };
}

}  // namespace tavrena::commands
