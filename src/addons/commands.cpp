/*
 * Ties the add-on command names to the functions that carry them out. The argument names in each
 * row follow the order of the function's parameters after the client and the session, so the two
 * must change together.
 */
#include "addons/commands.hpp"

#include "addons/editor.hpp"
#include "http/api_client.hpp"

namespace tavrena::commands {

// The configuration comes as an object, or as an array holding its groups.
inline bool is_config_shape(const nlohmann::json& v) { return v.is_object() || v.is_array(); }
inline nlohmann::json config_example() { return {{"groups", nlohmann::json::array()}}; }

// An explicit specialisation must be declared before the first use that would instantiate it,
// hence its place ahead of addons_rows.
template <>
struct Arg<addons::AddOnConfig>
    : CheckedArg<addons::AddOnConfig, "AddOnConfig", is_config_shape, addons::read_config, config_example> {};

namespace {
constexpr auto A = Mode::Async;
}  // namespace

Rows addons_rows() {
  return {
      row("addons_load", A, {"foodId"}, addons::load_addons),
      row("addons_save", A, {"foodId", "config", "baseVersion", "submit"}, addons::save_addons),
      row("addons_withdraw", A, {"foodId"}, addons::withdraw_addons),
      row("addons_set_option_availability", A, {"optionId", "isAvailable"}, addons::set_option_availability),
  };
}

}  // namespace tavrena::commands
