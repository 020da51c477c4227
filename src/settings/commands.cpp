/*
 * Binds three command names to their handlers, all in synchronous mode, with the argument names
 * each one takes.
 */
#include "settings/commands.hpp"

#include "auth/session_slot.hpp"
#include "ring/ring.hpp"
#include "settings/desk_settings.hpp"

namespace tavrena::commands {

namespace {
constexpr auto S = Mode::Sync;
}  // namespace

Rows settings_rows() {
  return {
      row("get_settings", S, {}, get_settings),
      row("set_sound_enabled", S, {"enabled"}, set_sound_enabled),
      row("diag_order_shown", S, {"orderLabel"}, diag_order_shown),
  };
}

}  // namespace tavrena::commands
