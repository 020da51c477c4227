// The command dispatcher: how a command is described (its row), how its arguments and
// parts are checked, and how each call is run (on the main thread, or as a task) and
// answered. Each area lists its own rows; the composition joins them into the table.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/errors.hpp"
#include "base/record_shapes.hpp"
#include "commands/args.hpp"
#include "commands/event.hpp"
#include "commands/parts.hpp"
#include "desktop/shell.hpp"

namespace tavrena::commands {

enum class Mode { Sync, Async };

// The shell's plain-text refusal of a call (unknown part, missing or mistyped argument).
struct Refusal {
  std::string text;
};

using Outcome = std::variant<nlohmann::ordered_json, ApiError, Refusal>;

struct CommandSpec;

// One call as the binder sees it: arguments and parts already checked against its row.
class Call {
 public:
  Call(const CommandSpec& spec, const nlohmann::json& args, const Parts& parts)
      : spec_(spec), args_(args), parts_(parts) {}

  const CommandSpec& spec() const { return spec_; }
  const nlohmann::json& raw(std::string_view key) const;
  const Parts& parts() const { return parts_; }

 private:
  const CommandSpec& spec_;
  const nlohmann::json& args_;
  const Parts& parts_;
};

// A part a row takes, and the name it is refused under when it is not registered.
struct PartNeed {
  std::type_index type;
  std::string_view name;
  const char* type_name;  // for the wiring check's message
};

using Body = std::function<Outcome(const Call&)>;

struct CommandSpec {
  std::string_view name;
  Mode mode;
  std::vector<ArgSpec> args;
  std::vector<PartNeed> parts;
  Body body;
  // The answer's shape (records::value_shape), null for a row that always answers null.
  nlohmann::ordered_json (*answer)() = nullptr;
};

using Rows = std::vector<CommandSpec>;

// An area's share of the table: its command rows and the events it sends.
struct Area {
  Rows rows;
  std::vector<EventSpec> events = {};
};

// The joined table of every area's rows and event names, with lookup by exact name. Two
// rows of one name, or two areas declaring one event, stop the program as it builds the table.
class CommandTable {
 public:
  explicit CommandTable(Rows rows);
  explicit CommandTable(std::vector<Area> areas);
  std::span<const CommandSpec> rows() const { return rows_; }
  auto begin() const { return rows_.begin(); }
  auto end() const { return rows_.end(); }
  std::size_t size() const { return rows_.size(); }
  const CommandSpec* data() const { return rows_.data(); }
  const CommandSpec* find(std::string_view name) const;
  // The table as JSON ({name, mode, args: [{key, type, optional}], answer}) for the interface's
  // check.
  nlohmann::ordered_json to_json() const;
  // The declared events, in the areas' order.
  std::span<const EventSpec> events() const { return events_; }
  bool declares_event(std::string_view name) const;
  // The events as JSON ({name, payload}) for the interface's check.
  nlohmann::ordered_json events_json() const;

 private:
  Rows rows_;
  std::vector<EventSpec> events_;
  std::vector<std::pair<std::string_view, const CommandSpec*>> index_;  // sorted by name
};

// The parts some row takes that are not registered: one line per row and part, empty when
// the set is complete. Checked once set-up is done.
std::vector<std::string> unregistered_parts(const CommandTable& table, const Parts& parts);

// Checks the call's arguments and parts in the row's order; the refusal text of the first
// that fails, or nullopt.
std::optional<std::string> check_call(const CommandSpec& spec, const nlohmann::json& args, const Parts& parts);

// The refusal of an argument its type's reader found unreadable: the same text as the check
// of the other arguments.
Refusal refuse_argument(const CommandSpec& spec, std::string_view key);

// Runs a checked call and turns the outcome into the reply.
void answer(const Outcome& outcome, desktop::Reply& reply);

struct Dispatcher {
  const CommandTable* table = nullptr;
  // Replaced as a whole when set-up registers more; a running task keeps the set it began with.
  std::shared_ptr<const Parts> parts = std::make_shared<Parts>();
};

// Matches the command name exactly. Answers false for an unknown name (the shell refuses
// the call itself). A sync command runs before this returns; an async one is started as a
// task and answers from it.
bool invoke_handler(desktop::Invoke invoke, const Dispatcher& dispatcher);

// ---- the binder -----------------------------------------------------------------------------

namespace binding {

template <class T>
struct IsResult : std::false_type {};
template <class T, class E>
struct IsResult<Result<T, E>> : std::true_type {
  using Value = T;
};

// What a function's value is answered as, in the table: null for no value; the value's
// shape through a `Result` (whose error takes the error road).
template <class T>
nlohmann::ordered_json answer_shape() {
  using V = std::remove_cvref_t<T>;
  if constexpr (std::is_void_v<V> || std::is_same_v<V, Done>) {
    return nullptr;
  } else if constexpr (IsResult<V>::value) {
    return answer_shape<typename IsResult<V>::Value>();
  } else {
    static_assert(records::has_shape<V>(),
                  "a command answers a text, a number, a boolean, a choice, a record, or a list or an optional value "
                  "of one: the table tells the interface its shape");
    return records::value_shape<V>();
  }
}

// The answer of a function's value: null for no value, the error of a failed operation, else
// the value as its record's field list writes it.
template <class T>
Outcome answer_of(T&& value) {
  using V = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<V, Done>) {
    return nlohmann::ordered_json(nullptr);
  } else if constexpr (IsResult<V>::value) {
    if (!value) return value.error();
    return answer_of(std::move(*value));
  } else {
    return records::write_value(value);
  }
}

// What a parameter of a command's function is: an argument (its type has an `Arg`), the
// application handle, an optional part (a pointer: null when not registered) or a part
// (a reference).
template <class P>
struct Param {
  using D = std::remove_cvref_t<P>;
  static constexpr bool arg = IsArg<D>;
  static constexpr bool app = std::is_same_v<D, AppHandle>;
  static constexpr bool optional_part = !arg && std::is_pointer_v<D>;
  static constexpr bool part = !arg && !app && !optional_part;
  static_assert(!part || std::is_lvalue_reference_v<P>, "a command's function takes its parts by reference");
};

// What a call holds for a parameter while it is read: an argument's value, an optional
// part's pointer, a part's or the handle's address.
template <class P, bool = Param<P>::arg>
struct SlotOf {
  using type = std::optional<typename Arg<typename Param<P>::D>::Value>;
};
template <class P>
struct SlotOf<P, false> {
  using type = std::conditional_t<Param<P>::optional_part, typename Param<P>::D, const std::remove_reference_t<P>*>;
};
template <class P>
using Slot = typename SlotOf<P>::type;

[[noreturn]] void wiring_fault(std::string_view command, std::string_view what);

template <class P>
void describe(CommandSpec& spec, const std::vector<std::string_view>& keys, std::size_t& k) {
  using D = typename Param<P>::D;
  if constexpr (Param<P>::arg) {
    if (k >= keys.size()) wiring_fault(spec.name, "has more arguments than keys");
    spec.args.push_back(arg_spec<D>(keys[k++]));
  } else if constexpr (Param<P>::part) {
    spec.parts.push_back(PartNeed{std::type_index(typeid(D)), part_name<D>(), typeid(D).name()});
  }
}

// Reads one parameter of a checked call; false when an argument's reader refuses its value.
template <class P>
bool fill(Slot<P>& slot, const Call& call, std::size_t& k) {
  using D = typename Param<P>::D;
  if constexpr (Param<P>::arg) {
    slot = Arg<D>::read(call.raw(call.spec().args[k++].key));
    return slot.has_value();
  } else if constexpr (Param<P>::app) {
    slot = &call.parts().app();
    return true;
  } else if constexpr (Param<P>::optional_part) {
    slot = call.parts().template find<std::remove_pointer_t<D>>();
    return true;
  } else {
    slot = &call.parts().template get<D>();
    return true;
  }
}

template <class P>
decltype(auto) take(Slot<P>& slot) {
  if constexpr (Param<P>::optional_part) {
    return slot;
  } else if constexpr (Param<P>::arg) {
    return std::move(*slot);
  } else {
    return *const_cast<std::remove_reference_t<P>*>(slot);
  }
}

template <class R, class... Ps>
CommandSpec bind(std::string_view name, Mode mode, const std::vector<std::string_view>& keys,
                 std::function<R(Ps...)> fn) {
  CommandSpec spec{name, mode, {}, {}, {}, &answer_shape<R>};
  std::size_t k = 0;
  (describe<Ps>(spec, keys, k), ...);
  if (k != keys.size()) wiring_fault(name, "has more keys than arguments");
  spec.body = [fn = std::move(fn)](const Call& call) -> Outcome {
    std::tuple<Slot<Ps>...> slots;
    std::size_t i = 0;
    std::size_t unreadable = 0;
    bool ok = true;
    std::apply([&](auto&... s) { ((ok = ok && (fill<Ps>(s, call, i) || (unreadable = i - 1, false))), ...); }, slots);
    if (!ok) return refuse_argument(call.spec(), call.spec().args[unreadable].key);
    if constexpr (std::is_void_v<R>) {
      std::apply([&](auto&... s) { fn(take<Ps>(s)...); }, slots);
      return nlohmann::ordered_json(nullptr);
    } else {
      return std::apply([&](auto&... s) { return answer_of(fn(take<Ps>(s)...)); }, slots);
    }
  };
  return spec;
}

}  // namespace binding

// A command's row: its name, its mode, the keys of its arguments in the order its function
// takes them, and the function. The function's parameters say what the call needs: argument
// types (see `Arg`) read in the keys' order, parts by reference (refused while not
// registered), optional parts by pointer, and the `AppHandle`. Its value is the answer
// (`Result` answers its error, no value answers null).
template <class F>
CommandSpec row(std::string_view name, Mode mode, const std::vector<std::string_view>& keys, F fn) {
  return binding::bind(name, mode, keys, std::function(std::move(fn)));
}

}  // namespace tavrena::commands
