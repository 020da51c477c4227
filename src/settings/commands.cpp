#include "settings/commands.hpp"

#include "auth/session_slot.hpp"
#include "ring/ring.hpp"
#include "settings/desk_settings.hpp"

namespace tavrena::commands {

namespace {
using enum ArgType;
using enum Obj;
constexpr auto S = Mode::Sync;
}  // namespace

Rows settings_rows() {
  return {
      {"get_settings",
       S,
       {},
       {State},
       [](Call& c) -> Outcome { return to_json(get_settings(c.get<SettingsStore>())); }},
      {"set_sound_enabled",
       S,
       {req("enabled", Bool)},
       {State},
       [](Call& c) -> Outcome {
         return to_json(set_sound_enabled(c.get<SettingsStore>(), c.get<Ring>(), c.boolean("enabled")));
       }},
      {"diag_order_shown",
       S,
       {req("orderLabel", Text)},
       {State},
       [](Call& c) -> Outcome {
         auto shown = diag_order_shown(c.get<SessionSlot>(), c.text("orderLabel"));
         if (!shown) return shown.error();
         return nlohmann::ordered_json(nullptr);
       }},
  };
}

}  // namespace tavrena::commands
