#include "addons/commands.hpp"

#include "addons/editor.hpp"
#include "http/api_client.hpp"

namespace tavrena::commands {

// The configuration comes as an object, or as an array holding its groups.
template <>
struct Arg<addons::AddOnConfig> : ArgBase {
  using Value = addons::AddOnConfig;
  static constexpr ArgType type = ArgType::Checked;
  static constexpr std::string_view name = "AddOnConfig";
  static constexpr bool (*check)(const nlohmann::json&) = [](const nlohmann::json& v) {
    return v.is_object() || v.is_array();
  };
  static std::optional<Value> read(const nlohmann::json& v) { return addons::read_config(v); }
  static nlohmann::json example() { return {{"groups", nlohmann::json::array()}}; }
};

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
