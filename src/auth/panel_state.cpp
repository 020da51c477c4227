/*
 * Reads the restaurant's state from JSON, bare or wrapped in an envelope, and writes it back; the
 * keys and their rules come from PanelState::fields(), so a new field is added there.
 */
#include "auth/panel_state.hpp"

namespace tavrena {

namespace {

struct StateEnvelope {
  PanelState state;
  static constexpr auto fields() { return std::tuple{records::required("state", &StateEnvelope::state)}; }
};

}  // namespace

std::optional<PanelState> read_panel_state(const nlohmann::json& value) {
  return records::read_record<PanelState>(value);
}

std::optional<PanelState> read_state_response(const nlohmann::json& value) {
  return records::read_carried(value, &StateEnvelope::state);
}

nlohmann::ordered_json to_json(const PanelState& s) { return records::write_record(s); }

}  // namespace tavrena
