#include "events/commands.hpp"

#include "auth/session_slot.hpp"
#include "events/notification_status.hpp"
#include "events/toaster.hpp"

namespace tavrena::commands {

namespace {
using enum Obj;
constexpr auto S = Mode::Sync;
constexpr auto A = Mode::Async;
}  // namespace

Rows events_rows() {
  return {
      {"notifications_status",
       S,
       {},
       {State, Toaster},
       [](Call& c) -> Outcome {
         return answer_with(notifications_status(c.get<SessionSlot>(), c.get<tavrena::Toaster>()));
       }},
      {"notifications_test",
       A,
       {},
       {AppHandle, State, Toaster},
       [](Call& c) -> Outcome {
         return answer_with(notifications_test(c.app().shell, c.get<SessionSlot>(), c.get<tavrena::Toaster>()));
       }},
  };
}

}  // namespace tavrena::commands
