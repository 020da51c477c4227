// The interface's commands: names, how they run, their arguments in the order they are
// taken, and the managed objects they borrow.
#include "commands/alert_commands.hpp"
#include "commands/core_commands.hpp"
#include "commands/dispatcher.hpp"
#include "commands/order_commands.hpp"
#include "commands/live_commands.hpp"
#include "commands/session_commands.hpp"
#include "commands/settings_commands.hpp"

namespace tavrena::commands {

namespace {

using enum ArgType;
using enum Obj;
// Mode of the rows that finish before the dispatcher returns to its caller. A slow body in such a
// row holds up the calling thread, so network work such as `login` belongs under the other mode.
constexpr auto S = Mode::Sync;
// Mode of the rows started as a task, which answer from that task later. Their bodies can overlap
// with other commands, so whatever shared state they touch has to allow for that.
constexpr auto A = Mode::Async;

// A required argument: `false` is the optional flag, and the record name stays at its default. For
// example, `req("before", Text)` gives key `before`, type `Text`, not optional.
ArgSpec req(std::string_view key, ArgType t) { return {key, t, false, {}}; }
// Differs from `req` only in the flag. In `menu_section_update`, `sectionId` is required while
// `name` and `isActive` may be left out, so the body of such a row must cope with an absent key.
ArgSpec opt(std::string_view key, ArgType t) { return {key, t, true, {}}; }
// The second parameter is a record's name, not an `ArgType`; the type is fixed as `Record` and the
// argument is required. `rec("patch", "FoodPatch")` gives key `patch`, type `Record`, not
// optional, record `FoodPatch`.
ArgSpec rec(std::string_view key, std::string_view record) { return {key, Record, false, record}; }

// Builds the rows on the first call and returns the same vector afterwards. The language makes
// that first initialisation run once even when threads race for it.
const std::vector<CommandSpec>& build_table() {
  // Columns are positional: name, mode, arguments, borrowed objects, body. Argument keys must
  // match the strings the body reads: `reject_order` lists `orderId` and `reason`, and its handler
  // asks for exactly those. Order counts too, since checking stops at the first failure: a call
  // lacking both is refused for `orderId`. `AppHandle` here is the `Obj` enumerator, which hides
  // the struct of that name, and a bare `login` finds the handler in this namespace, not the outer
  // function it calls.
  static const std::vector<CommandSpec> table = {
      // Application core and session.
      {"login", A, {req("login", Text), req("password", Text)}, {State}, login},
      {"restore_session", A, {}, {State}, restore_session},
      {"get_current_user", A, {}, {State}, get_current_user},
      {"logout", A, {}, {State}, logout},
      {"get_restaurant_state", A, {}, {State}, get_restaurant_state},
      {"app_info", S, {}, {AppHandle, State}, app_info},
      {"get_connection_status", S, {}, {State}, get_connection_status},
      // Live order desk, alerts and dashboard.
      {"get_restaurant_summary", A, {}, {State}, get_restaurant_summary},
      {"list_orders", A, {}, {State}, list_orders},
      {"list_older_orders", A, {req("before", Text)}, {State}, list_older_orders},
      {"get_order", A, {req("orderId", Text)}, {State}, get_order},
      {"accept_order", A, {req("orderId", Text)}, {State}, accept_order},
      {"reject_order", A, {req("orderId", Text), req("reason", Text)}, {State}, reject_order},
      {"mark_order_ready", A, {req("orderId", Text)}, {State}, mark_order_ready},
      {"cancel_order", A, {req("orderId", Text), req("reason", Text)}, {State}, cancel_order},
      {"hand_over_order", A, {req("orderId", Text)}, {State}, hand_over_order},
      {"retry_courier_search", A, {req("orderId", Text)}, {State}, retry_courier_search},
      {"start_live_events", A, {}, {State}, start_live_events},
      {"stop_live_events", A, {}, {State}, stop_live_events},
      {"get_settings", S, {}, {State}, get_settings},
      {"set_sound_enabled", S, {req("enabled", Bool)}, {State}, set_sound_enabled},
      {"play_test_sound", A, {}, {State}, [](Call& call) -> Outcome { return nlohmann::ordered_json(call.state().ring->play_test_sound()); }},
      {"notifications_status", S, {}, {State, Toaster}, notifications_status},
      {"notifications_test", A, {}, {AppHandle, State, Toaster}, notifications_test},
      {"weather_current", A, {opt("force", Bool)}, {State, Weather}, weather_current},
      {"weather_open_source", S, {}, {}, weather_open_source},
      {"diag_order_shown", S, {req("orderLabel", Text)}, {State}, diag_order_shown},
      // Printing.
      {"print_prefs", S, {}, {State, PrintStore}, not_built},
      {"print_set_prefs", S, {req("prefs", PrintPrefs)}, {State, PrintStore}, not_built},
      {"print_printers", A, {}, {State}, not_built},
      {"print_paper_support", A, {opt("printer", Text)}, {State}, not_built},
      {"print_begin", S, {req("orderId", Text), req("kind", PrintKind), req("automatic", Bool)}, {State, PrintStore},
       not_built},
      {"print_run", A, {req("jobId", Text), req("contentHeightMm", Number)}, {WebView, State, PrintStore}, not_built},
      {"print_cancel", S, {req("jobId", Text)}, {PrintStore}, not_built},
      {"print_pdf_save",
       A,
       {req("jobId", Text), req("contentHeightMm", Number), req("kind", PrintKind), req("orderLabel", Text)},
       {WebView, State, PrintStore},
       not_built},
      // Food menu and add-ons.
      {"menu_load", A, {}, {State}, not_built},
      {"menu_create", A, {rec("input", "FoodInput")}, {State}, not_built},
      {"menu_update", A, {req("foodId", Text), rec("patch", "FoodPatch")}, {State}, not_built},
      {"menu_delete", A, {req("foodId", Text)}, {State}, not_built},
      {"menu_set_availability", A, {req("foodIds", TextList), req("isAvailable", Bool)}, {State}, not_built},
      {"menu_upload_image", A, {req("image", ByteList), req("thumb", ByteList)}, {State}, not_built},
      {"menu_image", A, {req("src", Text), req("thumb", Bool)}, {State}, not_built},
      {"menu_sections", A, {}, {State}, not_built},
      {"menu_section_create", A, {req("name", Text)}, {State}, not_built},
      {"menu_section_update", A, {req("sectionId", Text), opt("name", Text), opt("isActive", Bool)}, {State}, not_built},
      {"menu_section_delete", A, {req("sectionId", Text)}, {State}, not_built},
      {"menu_sections_order", A, {req("ids", TextList)}, {State}, not_built},
      {"addons_load", A, {req("foodId", Text)}, {State}, not_built},
      {"addons_save",
       A,
       {req("foodId", Text), rec("config", "AddOnConfig"), req("baseVersion", Whole), req("submit", Bool)},
       {State},
       not_built},
      {"addons_withdraw", A, {req("foodId", Text)}, {State}, not_built},
      {"addons_set_option_availability", A, {req("optionId", Text), req("isAvailable", Bool)}, {State}, not_built},
      // Restaurant administration.
      {"settings_profile", A, {}, {State}, not_built},
      {"settings_set_phone", A, {req("phone", Text)}, {State}, not_built},
      {"settings_set_open_state", A, {req("openState", Text)}, {State}, not_built},
      {"settings_tariff", A, {}, {State}, not_built},
      {"settings_audit", A, {opt("before", Text)}, {State}, not_built},
      {"staff_list", A, {}, {State}, not_built},
      {"staff_create", A, {rec("input", "NewStaff")}, {State}, not_built},
      {"staff_update", A, {req("staffId", Text), rec("patch", "StaffPatch"), opt("login", Text)}, {State}, not_built},
      // Finance and reports.
      {"report_load", A, {rec("query", "ReportQuery")}, {State}, not_built},
      {"finance_load", A, {rec("query", "ReportQuery")}, {State}, not_built},
      {"report_export", A, {rec("query", "ReportQuery")}, {State}, not_built},
      {"report_reveal_export", S, {}, {}, not_built},
      // Application package and self-update.
      {"update_status", S, {}, {AppHandle, UpdateStore}, not_built},
      {"update_set_channel", S, {req("channel", UpdateChannel)}, {State, UpdateStore}, not_built},
      {"update_check", A, {}, {AppHandle, State, UpdateStore}, not_built},
      {"update_install", A, {}, {AppHandle, State, UpdateStore}, not_built},
  };
  // A reference to a static is safe to return, and as the vector is const its rows never move, so
  // pointers to them stay good.
  return table;
}

}  // namespace

// The span is only a pointer and a count over the static rows, so calling this repeatedly copies
// nothing. It owns nothing either, and must not be used once static objects are being destroyed at
// exit.
std::span<const CommandSpec> command_table() { return build_table(); }

}  // namespace tavrena::commands
