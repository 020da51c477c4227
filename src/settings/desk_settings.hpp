// The sound switch as the interface changes it, and the order-shown diagnostic.
#pragma once

#include <optional>
#include <string_view>

#include "base/errors.hpp"
#include "settings/settings_store.hpp"

namespace tavrena {

class Ring;
class SessionSlot;
class SettingsStore;

Settings get_settings(const SettingsStore& settings);
// Stores the choice (settings.json is written before this returns; a failed write is only
// logged), then hands it to the ring. Never fails.
Settings set_sound_enabled(SettingsStore& settings, Ring& ring, bool enabled);
// Logs "latency: order=<label> popup_shown=<now>" when the label is a plain identifier.
// `noSession` with nobody signed in.
Status<> diag_order_shown(const SessionSlot& session, std::string_view order_label);

}  // namespace tavrena
