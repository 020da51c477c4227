#include "restaurant/commands.hpp"

#include "auth/panel_state.hpp"
#include "auth/session_slot.hpp"
#include "events/event_sink.hpp"
#include "http/api_client.hpp"
#include "restaurant/audit.hpp"
#include "restaurant/open_state.hpp"
#include "restaurant/profile.hpp"
#include "restaurant/staff.hpp"
#include "restaurant/tariff.hpp"

namespace tavrena::commands {

template <>
struct Arg<NewStaff> : ArgBase {
  using Value = NewStaff;
  static constexpr ArgType type = ArgType::Checked;
  static constexpr std::string_view name = "NewStaff";
  static constexpr bool (*check)(const nlohmann::json&) = is_new_staff;
  static std::optional<Value> read(const nlohmann::json& v) { return read_new_staff(v); }
  static nlohmann::json example() { return {{"fullName", "Ali"}, {"login", "ali"}, {"password", "parol12345"}}; }
};

template <>
struct Arg<StaffPatch> : ArgBase {
  using Value = StaffPatch;
  static constexpr ArgType type = ArgType::Checked;
  static constexpr std::string_view name = "StaffPatch";
  static constexpr bool (*check)(const nlohmann::json&) = is_staff_patch;
  static std::optional<Value> read(const nlohmann::json& v) { return read_staff_patch(v); }
  static nlohmann::json example() { return nlohmann::json::object(); }
};

namespace {
constexpr auto A = Mode::Async;

// The panel's state; the restaurant's name is kept for the notifications.
Result<PanelState> restaurant_state(ApiClient& api, EventSink& events) {
  auto r = api.get_json<PanelState>("/api/restaurant/state", read_state_response);
  if (!r) return r.error();
  events.set_restaurant_name(r->value.name);
  return std::move(r->value);
}
}  // namespace

Rows restaurant_rows() {
  return {
      row("get_restaurant_state", A, {}, restaurant_state),
      row("settings_profile", A, {}, settings_profile),
      row("settings_set_phone", A, {"phone"}, settings_set_phone),
      row("settings_set_open_state", A, {"openState"}, settings_set_open_state),
      row("settings_tariff", A, {}, settings_tariff),
      row("settings_audit", A, {"before"}, settings_audit),
      row("staff_list", A, {}, staff_list),
      row("staff_create", A, {"input"}, staff_create),
      row("staff_update", A, {"staffId", "patch", "login"}, staff_update),
  };
}

}  // namespace tavrena::commands
