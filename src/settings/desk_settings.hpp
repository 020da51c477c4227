// The sound switch as the interface changes it, and the order-shown diagnostic.
#pragma once

#include <optional>
#include <string_view>

#include "http/api_error.hpp"
#include "settings/settings_store.hpp"

namespace tavrena {

struct AppState;

Settings get_settings(const AppState& state);
// Stores the choice (settings.json is written before this returns; a failed write is only
// logged), then hands it to the ring. Never fails.
Settings set_sound_enabled(AppState& state, bool enabled);
// Logs "latency: order=<label> popup_shown=<now>" when the label is a plain identifier.
// `noSession` with nobody signed in.
std::optional<ApiError> diag_order_shown(const AppState& state, std::string_view order_label);

}  // namespace tavrena
