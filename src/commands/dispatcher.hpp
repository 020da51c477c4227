// The command dispatcher: how a command is described (its row), how its arguments and
// managed objects are checked, and how each call is run (on the main thread, or as a task)
// and answered. Each area lists its own rows; the composition joins them into the table.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/errors.hpp"
#include "commands/managed.hpp"
#include "platform/shell.hpp"

namespace tavrena::commands {

enum class Mode { Sync, Async };

enum class ArgType {
  Text,
  Bool,
  Number,
  Whole,  // a signed 64-bit integer, written without fraction or exponent
  TextList,
  ByteList,
  Record,   // a record of its own area, checked as an object here and read by the command
  Checked,  // a value its area checks itself (`check`), named by `record` in refusals
};

struct ArgSpec {
  std::string_view key;
  ArgType type;
  bool optional = false;
  std::string_view record = {};                    // the type's name, for Record and Checked arguments
  bool (*check)(const nlohmann::json&) = nullptr;  // for Checked arguments
};

inline ArgSpec req(std::string_view key, ArgType t) { return {key, t, false, {}, nullptr}; }
inline ArgSpec opt(std::string_view key, ArgType t) { return {key, t, true, {}, nullptr}; }
inline ArgSpec rec(std::string_view key, std::string_view record) {
  return {key, ArgType::Record, false, record, nullptr};
}
inline ArgSpec checked(std::string_view key, std::string_view type_name, bool (*check)(const nlohmann::json&)) {
  return {key, ArgType::Checked, false, type_name, check};
}

// The shell's plain-text refusal of a call (unknown object, missing or mistyped argument).
struct Refusal {
  std::string text;
};

using Outcome = std::variant<nlohmann::ordered_json, ApiError, Refusal>;

struct CommandSpec;

// One call as the command's body sees it: arguments and objects already checked against
// its row.
class Call {
 public:
  Call(const CommandSpec& spec, const nlohmann::json& args, const Parts& parts)
      : spec_(spec), args_(args), parts_(parts) {}

  const CommandSpec& spec() const { return spec_; }
  std::string text(std::string_view key) const;
  std::optional<std::string> opt_text(std::string_view key) const;
  bool boolean(std::string_view key) const;
  std::optional<bool> opt_boolean(std::string_view key) const;
  double number(std::string_view key) const;
  const nlohmann::json& raw(std::string_view key) const;

  // A part of the managed objects, by type (see Parts).
  template <class T>
  T& get() const {
    return parts_.get<T>();
  }
  template <class T>
  std::shared_ptr<T> shared() const {
    return parts_.shared<T>();
  }
  const AppHandle& app() const { return parts_.app(); }

 private:
  const CommandSpec& spec_;
  const nlohmann::json& args_;
  const Parts& parts_;
};

using Rows = std::vector<CommandSpec>;

using Body = Outcome (*)(Call&);

struct CommandSpec {
  std::string_view name;
  Mode mode;
  std::vector<ArgSpec> args;
  std::vector<Obj> objects;
  Body body;
};

// The joined table of every area's rows, with lookup by exact name.
class CommandTable {
 public:
  explicit CommandTable(Rows rows);
  std::span<const CommandSpec> rows() const { return rows_; }
  auto begin() const { return rows_.begin(); }
  auto end() const { return rows_.end(); }
  std::size_t size() const { return rows_.size(); }
  const CommandSpec* data() const { return rows_.data(); }
  const CommandSpec* find(std::string_view name) const;
  // The table as JSON ({name, mode, args:[{key,type,optional}]}) for the interface's check.
  nlohmann::ordered_json to_json() const;

 private:
  Rows rows_;
  std::vector<std::pair<std::string_view, const CommandSpec*>> index_;  // sorted by name
};

// Checks the call's arguments and objects in the row's order; the refusal text of the
// first that fails, or nullopt.
std::optional<std::string> check_call(const CommandSpec& spec, const nlohmann::json& args, const Parts& parts);

// The refusal of a Record argument that its command read and found unreadable: the same text
// as the check of the other arguments.
Refusal refuse_argument(const Call& call, std::string_view key);

// Runs a checked call and turns the outcome into the reply.
void answer(const Outcome& outcome, platform::Reply& reply);

struct Dispatcher {
  const CommandTable* table = nullptr;
  // Replaced as a whole when set-up registers more; a running task keeps the set it began with.
  std::shared_ptr<const Parts> parts = std::make_shared<Parts>();
};

// Matches the command name exactly. Answers false for an unknown name (the shell refuses
// the call itself). A sync command runs before this returns; an async one is started as a
// task and answers from it.
bool invoke_handler(platform::Invoke invoke, const Dispatcher& dispatcher);

// The answer of an operation: its value as JSON, or its error.
template <class T>
Outcome answer_with(const Result<T>& result) {
  if (!result) return result.error();
  return to_json(*result);
}

}  // namespace tavrena::commands
