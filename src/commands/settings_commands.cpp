/*
 * Answers the settings commands from the shared state and runs the order-shown diagnostic.
 */
#include "commands/settings_commands.hpp"

#include "settings/desk_settings.hpp"

namespace tavrena::commands {

Outcome get_settings(Call& call) { return to_json(tavrena::get_settings(call.state())); }

Outcome set_sound_enabled(Call& call) {
  return to_json(tavrena::set_sound_enabled(call.state(), call.boolean("enabled")));
}

Outcome diag_order_shown(Call& call) {
  // Here a filled value means failure, the reverse of a `Result` test.
  if (auto error = tavrena::diag_order_shown(call.state(), call.text("orderLabel"))) return *error;
  return nlohmann::ordered_json(nullptr);
}

}  // namespace tavrena::commands
