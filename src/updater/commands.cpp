#include "updater/commands.hpp"

#include "updater/update_store.hpp"

namespace tavrena::commands {

namespace {
using enum Obj;
constexpr auto S = Mode::Sync;
constexpr auto A = Mode::Async;

bool is_channel(const nlohmann::json& v) { return v.is_string() && parse_channel(v.get<std::string>()); }
}  // namespace

Rows updater_rows() {
  return {
      {"update_status", S, {}, {AppHandle, UpdateStore}, not_built},
      {"update_set_channel", S, {checked("channel", "\"stable\" or \"pilot\"", is_channel)}, {State, UpdateStore},
       not_built},
      {"update_check", A, {}, {AppHandle, State, UpdateStore}, not_built},
      {"update_install", A, {}, {AppHandle, State, UpdateStore}, not_built},
  };
}

}  // namespace tavrena::commands
