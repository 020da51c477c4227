#include "settings/desk_settings.hpp"

#include "auth/session.hpp"
#include "lib/app_state.hpp"
#include "lib/clock.hpp"
#include "lib/log.hpp"

namespace tavrena {

Settings get_settings(const AppState& state) { return Settings{state.settings->read_sound_enabled()}; }

Settings set_sound_enabled(AppState& state, bool enabled) {
  const Settings stored = state.settings->set_sound_enabled(enabled);
  state.ring->set_ring_enabled(enabled);
  return stored;
}

std::optional<ApiError> diag_order_shown(const AppState& state, std::string_view order_label) {
  auto user = session_snapshot(*state.session);
  if (!user) return user.error();
  // Only a plain identifier goes into the log line, so the label cannot forge records.
  if (is_valid_id(order_label)) {
    logger("module_commands")
        ->info("latency: order={} popup_shown={}", order_label, clock::format_rfc3339(clock::now()));
  }
  return std::nullopt;
}

}  // namespace tavrena
