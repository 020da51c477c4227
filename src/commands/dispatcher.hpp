// The command dispatcher: the table of the interface's commands, their argument checks,
// and how each call is run (on the main thread, or as a task) and answered.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "http/api_error.hpp"
#include "lib/app_state.hpp"
#include "platform/shell.hpp"

namespace tavrena::commands {

enum class Mode { Sync, Async };

enum class ArgType {
  Text,
  Bool,
  Number,
  Whole,
  TextList,
  ByteList,
  PrintKind,
  UpdateChannel,
  PrintPrefs,
  Record,  // a record of its own area, checked as an object here and read by the command
};

struct ArgSpec {
  std::string_view key;
  ArgType type;
  bool optional = false;
  std::string_view record = {};  // the record's type name, for Record arguments
};

enum class Obj { AppHandle, WebView, State, PrintStore, UpdateStore, Toaster, Weather };

// The shell's plain-text refusal of a call (unknown object, missing or mistyped argument).
struct Refusal {
  std::string text;
};

using Outcome = std::variant<nlohmann::ordered_json, ApiError, Refusal>;

struct CommandSpec;

// One call as the command's body sees it: arguments already checked against the table.
class Call {
 public:
  Call(const CommandSpec& spec, const nlohmann::json& args, const Managed& managed, AppHandle app)
      : spec_(spec), args_(args), managed_(managed), app_(app) {}

  const CommandSpec& spec() const { return spec_; }
  std::string text(std::string_view key) const;
  std::optional<std::string> opt_text(std::string_view key) const;
  bool boolean(std::string_view key) const;
  std::optional<bool> opt_boolean(std::string_view key) const;
  double number(std::string_view key) const;
  const nlohmann::json& raw(std::string_view key) const;

  AppState& state() const { return *managed_.state; }
  PrintStore& print_store() const { return *managed_.print_store; }
  UpdateStore& update_store() const { return *managed_.update_store; }
  Toaster& toaster() const { return *managed_.toaster; }
  WeatherState& weather() const { return *managed_.weather; }
  const AppHandle& app() const { return app_; }

 private:
  const CommandSpec& spec_;
  const nlohmann::json& args_;
  const Managed& managed_;
  AppHandle app_;
};

using Body = Outcome (*)(Call&);

struct CommandSpec {
  std::string_view name;
  Mode mode;
  std::vector<ArgSpec> args;
  std::vector<Obj> objects;
  Body body;
};

// All commands of the interface, in table order.
std::span<const CommandSpec> command_table();
const CommandSpec* find_command(std::string_view name);

// Checks the call's arguments and objects in the table's order; the refusal text of the
// first that fails, or nullopt.
std::optional<std::string> check_call(const CommandSpec& spec, const nlohmann::json& args, const Managed& managed);

// Runs a checked call and turns the outcome into the reply.
void answer(const Outcome& outcome, platform::Reply& reply);

struct Dispatcher {
  const Managed* managed = nullptr;
  AppHandle app;
};

// Matches the command name exactly. Answers false for an unknown name (the shell refuses
// the call itself). A sync command runs before this returns; an async one is started as a
// task and answers from it.
bool invoke_handler(platform::Invoke invoke, const Dispatcher& dispatcher);

// The table as JSON ({name, mode, args:[{key,type,optional}]}) for the interface's check.
nlohmann::ordered_json table_json();

// The body of a command whose area is not built yet.
Outcome not_built(Call& call);

}  // namespace tavrena::commands
