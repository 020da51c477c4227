#include "commands/dispatcher.hpp"

#include <unordered_map>

#include "lib/log.hpp"
#include "lib/runtime.hpp"
#include "lib/strict_json.hpp"

namespace tavrena::commands {

namespace {

const nlohmann::json kNull = nullptr;

std::string_view type_name(const ArgSpec& a) {
  switch (a.type) {
    case ArgType::Text: return "text";
    case ArgType::Bool: return "a truth value";
    case ArgType::Number: return "a number";
    case ArgType::Whole: return "a whole number";
    case ArgType::TextList: return "a list of texts";
    case ArgType::ByteList: return "a list of bytes";
    case ArgType::PrintKind: return "\"kitchen\" or \"receipt\"";
    case ArgType::UpdateChannel: return "\"stable\" or \"pilot\"";
    case ArgType::PrintPrefs: return "a PrintPrefs record";
    case ArgType::Record: return a.record.empty() ? std::string_view("a record") : a.record;
  }
  return "?";
}

bool type_ok(const ArgSpec& a, const nlohmann::json& v) {
  switch (a.type) {
    case ArgType::Text: return v.is_string();
    case ArgType::Bool: return v.is_boolean();
    case ArgType::Number: return v.is_number();
    case ArgType::Whole: return v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0);
    case ArgType::TextList:
      if (!v.is_array()) return false;
      for (const auto& e : v)
        if (!e.is_string()) return false;
      return true;
    case ArgType::ByteList:
      if (!v.is_array()) return false;
      for (const auto& e : v) {
        if (!e.is_number_integer()) return false;
        const auto i = e.get<std::int64_t>();
        if (i < 0 || i > 255) return false;
      }
      return true;
    case ArgType::PrintKind: return v.is_string() && parse_print_kind(v.get<std::string>()).has_value();
    case ArgType::UpdateChannel: return v.is_string() && parse_channel(v.get<std::string>()).has_value();
    case ArgType::PrintPrefs: return read_print_prefs(v).has_value();
    case ArgType::Record: return v.is_object();
  }
  return false;
}

std::string_view object_name(Obj o) {
  switch (o) {
    case Obj::AppHandle: return "application handle";
    case Obj::WebView: return "web view";
    case Obj::State: return "AppState";
    case Obj::PrintStore: return "PrintStore";
    case Obj::UpdateStore: return "UpdateStore";
    case Obj::Toaster: return "Toaster";
    case Obj::Weather: return "WeatherState";
  }
  return "?";
}

bool object_ok(Obj o, const Managed& m) {
  switch (o) {
    case Obj::AppHandle:
    case Obj::WebView: return true;
    case Obj::State: return m.state != nullptr;
    case Obj::PrintStore: return m.print_store != nullptr;
    case Obj::UpdateStore: return m.update_store != nullptr;
    case Obj::Toaster: return m.toaster != nullptr;
    case Obj::Weather: return m.weather != nullptr;
  }
  return false;
}

const nlohmann::json& lookup(const nlohmann::json& args, std::string_view key) {
  if (!args.is_object()) return kNull;
  auto it = args.find(std::string(key));
  return it == args.end() ? kNull : *it;
}

Outcome run_checked(const CommandSpec& spec, const nlohmann::json& args, const Dispatcher& d) {
  if (auto refusal = check_call(spec, args, *d.managed)) return Refusal{*refusal};
  Call call(spec, args, *d.managed, d.app);
  return spec.body(call);
}

}  // namespace

std::string Call::text(std::string_view key) const { return lookup(args_, key).get<std::string>(); }
std::optional<std::string> Call::opt_text(std::string_view key) const {
  const auto& v = lookup(args_, key);
  if (v.is_null()) return std::nullopt;
  return v.get<std::string>();
}
bool Call::boolean(std::string_view key) const { return lookup(args_, key).get<bool>(); }
std::optional<bool> Call::opt_boolean(std::string_view key) const {
  const auto& v = lookup(args_, key);
  if (v.is_null()) return std::nullopt;
  return v.get<bool>();
}
double Call::number(std::string_view key) const { return lookup(args_, key).get<double>(); }
const nlohmann::json& Call::raw(std::string_view key) const { return lookup(args_, key); }

const CommandSpec* find_command(std::string_view name) {
  static const auto index = [] {
    std::unordered_map<std::string_view, const CommandSpec*> m;
    for (const auto& spec : command_table()) m.emplace(spec.name, &spec);
    return m;
  }();
  auto it = index.find(name);
  return it == index.end() ? nullptr : it->second;
}

std::optional<std::string> check_call(const CommandSpec& spec, const nlohmann::json& args, const Managed& managed) {
  const std::string prefix = "command " + std::string(spec.name) + ": ";
  for (const auto& a : spec.args) {
    const auto& v = lookup(args, a.key);
    if (v.is_null()) {
      if (a.optional) continue;
      const bool present = args.is_object() && args.contains(std::string(a.key));
      return prefix + (present ? "argument \"" + std::string(a.key) + "\" must be " + std::string(type_name(a))
                               : "missing argument \"" + std::string(a.key) + "\"");
    }
    if (!type_ok(a, v)) {
      return prefix + "argument \"" + std::string(a.key) + "\" must be " + std::string(type_name(a));
    }
  }
  for (const auto o : spec.objects) {
    if (!object_ok(o, managed)) return prefix + std::string(object_name(o)) + " is not available";
  }
  return std::nullopt;
}

void answer(const Outcome& outcome, platform::Reply& reply) {
  if (const auto* v = std::get_if<nlohmann::ordered_json>(&outcome)) {
    if (auto text = strict_json::write(*v)) {
      reply.value(std::move(*text));
    } else {
      reply.error(*strict_json::write(to_json(ApiError(ApiErrorKind::Malformed))));
    }
  } else if (const auto* e = std::get_if<ApiError>(&outcome)) {
    std::string text;
    if (auto t = strict_json::write(to_json(*e))) {
      text = std::move(*t);
    } else {
      text = *strict_json::write(to_json(ApiError(e->kind)));
    }
    reply.error(std::move(text));
  } else {
    reply.refusal(std::get<Refusal>(outcome).text);
  }
}

bool invoke_handler(platform::Invoke invoke, const Dispatcher& d) {
  const CommandSpec* spec = find_command(invoke.command);
  if (spec == nullptr) return false;
  logger("commands")->debug("command {}", spec->name);
  if (spec->mode == Mode::Sync) {
    answer(run_checked(*spec, invoke.args, d), *invoke.reply);
    return true;
  }
  runtime::spawn([spec, d, inv = std::move(invoke)]() mutable {
    answer(run_checked(*spec, inv.args, d), *inv.reply);
  });
  return true;
}

nlohmann::ordered_json table_json() {
  auto out = nlohmann::ordered_json::array();
  for (const auto& spec : command_table()) {
    nlohmann::ordered_json row;
    row["name"] = spec.name;
    row["mode"] = spec.mode == Mode::Sync ? "sync" : "async";
    auto args = nlohmann::ordered_json::array();
    for (const auto& a : spec.args) {
      nlohmann::ordered_json arg;
      arg["key"] = a.key;
      arg["type"] = type_name(a);
      arg["optional"] = a.optional;
      args.push_back(std::move(arg));
    }
    row["args"] = std::move(args);
    out.push_back(std::move(row));
  }
  return out;
}

Outcome not_built(Call& call) { return Refusal{std::string(call.spec().name) + " is not built yet"}; }

}  // namespace tavrena::commands
