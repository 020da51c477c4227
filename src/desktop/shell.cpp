/*
 * Turns the raw text of a page's message into a command call, refusing in turn one that is too
 * long, does not parse or has no text under "cmd".
 */
#include "desktop/shell.hpp"

#include "base/strict_json.hpp"

namespace tavrena::desktop {

Result<CommandCall, std::string> read_command_call(std::string_view message) {
  // Checked before parsing, so an oversized message costs no parse.
  if (message.size() > kMaxCommandCallBytes) return std::string("command call too large");
  auto msg = strict_json::parse(message);
  if (!msg || !msg->is_object()) return std::string("malformed command call");
  auto cmd = msg->find("cmd");
  if (cmd == msg->end() || !cmd->is_string()) return std::string("malformed command call");
  CommandCall call;
  call.command = cmd->get<std::string>();
  auto args = msg->find("args");
  // A missing, null or list value, such as "args": [1], becomes {}, which keeps `args` an object.
  call.args = (args != msg->end() && args->is_object()) ? std::move(*args) : nlohmann::json::object();
  auto bridge = msg->find("bridge");
  if (bridge != msg->end() && bridge->is_string()) call.bridge = bridge->get<std::string>();
  return call;
}

}  // namespace tavrena::desktop
