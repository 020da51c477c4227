/*
 * Handles the sound switch and a latency log line. Reads go straight to the store; a change goes
 * to the store first, then to the ring, and the store's record is the answer.
 */
#include "settings/desk_settings.hpp"

#include "auth/session.hpp"
#include "base/clock.hpp"
#include "base/log.hpp"
#include "ring/ring.hpp"
#include "settings/settings_store.hpp"

namespace tavrena {

Settings get_settings(const SettingsStore& settings) { return Settings{settings.read_sound_enabled()}; }

Settings set_sound_enabled(SettingsStore& settings, Ring& ring, bool enabled) {
  const Settings stored = settings.set_sound_enabled(enabled);
  ring.set_ring_enabled(enabled);
  return stored;
}

Status<> diag_order_shown(const SessionSlot& session, std::string_view order_label) {
  auto user = session_snapshot(session);
  if (!user) return user.error();
  // Only a plain identifier goes into the log line, so the label cannot forge records.
  if (is_valid_id(order_label)) {
    logger("module_commands")
        ->info("latency: order={} popup_shown={}", order_label, clock::format_rfc3339(clock::now()));
  }
  // A label that fails the check gets this same answer, only without a log line.
  return Done{};
}

}  // namespace tavrena
