/*
 * Runs a command by name: finds its row, checks the arguments and the parts it needs, runs the
 * row's body and sends the outcome through the reply. invoke_handler drives this, on the calling
 * thread for Sync rows and in a spawned task otherwise. The check must come before the body,
 * because readers such as the one for Bytes convert values without testing them again. Tables are
 * put together from areas, and a duplicate command or event name ends the process while the table
 * is built, not at a later call.
 */
#include "commands/dispatcher.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/log.hpp"
#include "base/runtime.hpp"
#include "base/strict_json.hpp"

namespace tavrena::commands {

namespace {

// lookup answers by reference, so a missing key needs a null that outlives the call.
const nlohmann::json kNull = nullptr;

// How a refusal names the type: "a truth value", "\"kitchen\" or \"receipt\"".
std::string refusal_name(const ArgSpec& a) {
  switch (a.type) {
    case ArgType::Text: return "text";
    case ArgType::Bool: return "a truth value";
    case ArgType::Number: return "a number";
    case ArgType::Whole: return "a whole number";
    case ArgType::TextList: return "a list of texts";
    case ArgType::ByteList: return "a list of bytes";
    case ArgType::Record:
    case ArgType::Checked:
      if (!a.refused_as.empty()) return std::string(a.refused_as);
      return a.record.empty() ? "a record" : std::string(a.record);
    case ArgType::Choice: {
      std::string out;
      for (std::size_t i = 0; i < a.choices.size(); ++i) {
        // The last text is joined with "or", the earlier ones with commas: for three choices, i =
        // 1 gives ", " and i = 2 gives " or ", as in "a", "b" or "c".
        if (i > 0) out += i + 1 == a.choices.size() ? " or " : ", ";
        out += "\"" + std::string(a.choices[i]) + "\"";
      }
      return out;
    }
  }
  return "?";
}

// How the table shows the type to the interface (see args.hpp).
nlohmann::ordered_json type_tag(const ArgSpec& a) {
  switch (a.type) {
    case ArgType::Text: return "text";
    case ArgType::Bool: return "bool";
    case ArgType::Number: return "number";
    case ArgType::Whole: return "whole";
    case ArgType::TextList: return {{"list", "text"}};
    case ArgType::ByteList: return "bytes";
    case ArgType::Record:
    case ArgType::Checked: return a.shape();
    case ArgType::Choice: return {{"choice", a.choices}};
  }
  return "?";
}

bool type_ok(const ArgSpec& a, const nlohmann::json& v) {
  switch (a.type) {
    case ArgType::Text: return v.is_string();
    case ArgType::Bool: return v.is_boolean();
    case ArgType::Number: return v.is_number();
    // The same function later reads the value, so check and reading cannot disagree.
    case ArgType::Whole: return strict_json::as_integer(v).has_value();
    case ArgType::TextList:
      if (!v.is_array()) return false;
      for (const auto& e : v)
        if (!e.is_string()) return false;
      return true;
    case ArgType::ByteList:
      if (!v.is_array()) return false;
      for (const auto& e : v) {
        if (!e.is_number_integer()) return false;
        // An unsigned value past the int64 range turns negative here and so fails the lower bound.
        // A number written as 1.0 is refused one step earlier, as it is not stored as an integer.
        const auto i = e.get<std::int64_t>();
        if (i < 0 || i > 255) return false;
      }
      return true;
    case ArgType::Record: return v.is_object();
    case ArgType::Checked: return a.check != nullptr && a.check(v);
    case ArgType::Choice:
      return v.is_string() && std::find(a.choices.begin(), a.choices.end(), v.get<std::string>()) != a.choices.end();
  }
  return false;
}

const nlohmann::json& lookup(const nlohmann::json& args, std::string_view key) {
  // Arguments that are no object count as empty, so a row with only optional arguments still
  // passes.
  if (!args.is_object()) return kNull;
  auto it = args.find(std::string(key));
  return it == args.end() ? kNull : *it;
}

Outcome run_checked(const CommandSpec& spec, const nlohmann::json& args, const Parts& parts) {
  if (auto refusal = check_call(spec, args, parts)) return Refusal{*refusal};
  Call call(spec, args, parts);
  return spec.body(call);
}

}  // namespace

void Parts::missing_part(const char* type) {
  std::fprintf(stderr, "a command reached for a part nobody registered: %s\n", type);
  std::abort();
}

void binding::wiring_fault(std::string_view command, std::string_view what) {
  // The lengths are passed along because a string_view need not end in a zero byte.
  std::fprintf(stderr, "the row of command %.*s %.*s\n", static_cast<int>(command.size()), command.data(),
               static_cast<int>(what.size()), what.data());
  std::abort();
}

const nlohmann::json& Call::raw(std::string_view key) const { return lookup(args_, key); }

std::optional<Arg<std::int64_t>::Value> Arg<std::int64_t>::read(const nlohmann::json& v) {
  return strict_json::as_integer(v);
}

std::optional<Bytes> Arg<Bytes>::read(const nlohmann::json& v) {
  Bytes out;
  out.data.reserve(v.size());
  // Relies on type_ok having limited each number to 0 to 255; the cast keeps the bit pattern, so
  // 255 is stored as the byte 0xFF.
  for (const auto& b : v) out.data.push_back(static_cast<char>(b.get<int>()));
  return out;
}

CommandTable::CommandTable(Rows rows) : rows_(std::move(rows)) {
  // The index points into rows_, so the rows must stay where they are once this has run.
  for (const auto& spec : rows_) index_.emplace_back(spec.name, &spec);
  std::sort(index_.begin(), index_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // After sorting, equal names are neighbours, so comparing each entry with the one before finds
  // every duplicate.
  for (std::size_t i = 1; i < index_.size(); ++i) {
    if (index_[i - 1].first == index_[i].first) binding::wiring_fault(index_[i].first, "occurs twice");
  }
}

namespace {
// Takes the areas by reference and moves only their rows out, because the constructor still reads
// their events afterwards.
Rows rows_of(std::vector<Area>& areas) {
  Rows all;
  for (auto& area : areas) {
    for (auto& row : area.rows) all.push_back(std::move(row));
  }
  return all;
}
}  // namespace

CommandTable::CommandTable(std::vector<Area> areas) : CommandTable(rows_of(areas)) {
  for (const auto& area : areas) {
    for (const auto& event : area.events) {
      if (declares_event(event.name)) {
        std::fprintf(stderr, "the event %.*s is declared twice\n", static_cast<int>(event.name.size()),
                     event.name.data());
        std::abort();
      }
      events_.push_back(event);
    }
  }
}

bool CommandTable::declares_event(std::string_view name) const {
  return std::any_of(events_.begin(), events_.end(), [name](const EventSpec& e) { return e.name == name; });
}

nlohmann::ordered_json CommandTable::events_json() const {
  auto out = nlohmann::ordered_json::array();
  for (const auto& event : events_) {
    nlohmann::ordered_json entry;
    entry["name"] = event.name;
    entry["payload"] = event.payload();
    out.push_back(std::move(entry));
  }
  return out;
}

// Collects every gap instead of stopping at the first as check_call does, so one run shows all
// that is left to register. A part needed by two commands is listed once for each.
std::vector<std::string> unregistered_parts(const CommandTable& table, const Parts& parts) {
  std::vector<std::string> missing;
  for (const auto& spec : table) {
    for (const auto& need : spec.parts) {
      if (!parts.has(need.type)) {
        missing.push_back(std::string(spec.name) + ": " + need.type_name + " (" + std::string(need.name) + ")");
      }
    }
  }
  return missing;
}

const CommandSpec* CommandTable::find(std::string_view name) const {
  // The search stops at the first name not less than the wanted one, which may be a different name
  // or the end; both are ruled out before the pointer is used.
  auto it = std::lower_bound(index_.begin(), index_.end(), name,
                             [](const auto& entry, std::string_view n) { return entry.first < n; });
  return it != index_.end() && it->first == name ? it->second : nullptr;
}

namespace {
std::string prefix_of(const CommandSpec& spec) { return "command " + std::string(spec.name) + ": "; }
std::string mistyped(const ArgSpec& a) { return "argument \"" + std::string(a.key) + "\" must be " + refusal_name(a); }
}  // namespace

// Answers the first refusal, or nullopt when the call may run. Arguments are tested in the row's
// order and parts after them, so a bad argument is reported even when a part is absent too. Keys
// the row does not list are ignored.
std::optional<std::string> check_call(const CommandSpec& spec, const nlohmann::json& args, const Parts& parts) {
  const std::string prefix = prefix_of(spec);
  for (const auto& a : spec.args) {
    const auto& v = lookup(args, a.key);
    if (v.is_null()) {
      if (a.optional) continue;
      // Tells a null from a key left out: for a required text "id", {"id": null} gives "must be
      // text", while {} gives "missing argument".
      const bool present = args.is_object() && args.contains(std::string(a.key));
      return prefix + (present ? mistyped(a) : "missing argument \"" + std::string(a.key) + "\"");
    }
    if (!type_ok(a, v)) return prefix + mistyped(a);
  }
  for (const auto& need : spec.parts) {
    if (!parts.has(need.type)) return prefix + std::string(need.name) + " is not available";
  }
  return std::nullopt;
}

void answer(const Outcome& outcome, desktop::Reply& reply) {
  if (const auto* v = std::get_if<nlohmann::ordered_json>(&outcome)) {
    if (auto text = strict_json::write(*v)) {
      reply.value(std::move(*text));
    } else {
      // A value that cannot be written still gets a reply, as a Malformed error.
      reply.error(*strict_json::write(to_json(ApiError(ApiErrorKind::Malformed))));
    }
  } else if (const auto* e = std::get_if<ApiError>(&outcome)) {
    std::string text;
    if (auto t = strict_json::write(to_json(*e))) {
      text = std::move(*t);
    } else {
      // When the full error cannot be written, only its kind is kept. The result is used
      // unchecked, so an error made of a kind alone must always be writable.
      text = *strict_json::write(to_json(ApiError(e->kind)));
    }
    reply.error(std::move(text));
  } else {
    reply.refusal(std::get<Refusal>(outcome).text);
  }
}

// False means the name is unknown and nothing was sent to the reply. True means this function has
// taken over the answer, which may come after it returns.
bool invoke_handler(desktop::Invoke invoke, const Dispatcher& d) {
  const CommandSpec* spec = d.table->find(invoke.command);
  if (spec == nullptr) return false;
  logger("commands")->debug("command {}", spec->name);
  if (spec->mode == Mode::Sync) {
    answer(run_checked(*spec, invoke.args, *d.parts), *invoke.reply);
    return true;
  }
  // The task holds a plain pointer to the row, so the table must outlive it. The invocation is
  // moved in, which keeps its arguments and reply alive until the answer is sent.
  runtime::spawn([spec, parts = d.parts, inv = std::move(invoke)]() mutable {
    answer(run_checked(*spec, inv.args, *parts), *inv.reply);
  });
  return true;
}

nlohmann::ordered_json CommandTable::to_json() const {
  auto out = nlohmann::ordered_json::array();
  for (const auto& spec : rows_) {
    nlohmann::ordered_json row;
    row["name"] = spec.name;
    row["mode"] = spec.mode == Mode::Sync ? "sync" : "async";
    auto args = nlohmann::ordered_json::array();
    for (const auto& a : spec.args) {
      nlohmann::ordered_json arg;
      arg["key"] = a.key;
      arg["type"] = type_tag(a);
      arg["optional"] = a.optional;
      args.push_back(std::move(arg));
    }
    row["args"] = std::move(args);
    row["answer"] = spec.answer();
    out.push_back(std::move(row));
  }
  return out;
}

// A key from the row gets the same wording check_call would give; any other key gets the general
// sentence.
Refusal refuse_argument(const CommandSpec& spec, std::string_view key) {
  for (const auto& a : spec.args) {
    if (a.key == key) return Refusal{prefix_of(spec) + mistyped(a)};
  }
  return Refusal{prefix_of(spec) + "argument \"" + std::string(key) + "\" is unreadable"};
}

}  // namespace tavrena::commands
