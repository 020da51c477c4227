#include "base/strict_json.hpp"

#include <limits>
#include <set>
#include <vector>

namespace tavrena::strict_json {

namespace {
struct Refused {};
}  // namespace

std::optional<nlohmann::json> parse(std::string_view text) {
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
      static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF) {
    return std::nullopt;
  }
  // The JSON library takes a NUL byte for the end of the input and would ignore what follows
  // it; a NUL is never valid JSON text (not white space, and escaped inside strings).
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  std::vector<std::set<std::string>> open_objects;
  std::size_t open = 0;  // objects and arrays not yet closed
  auto callback = [&open_objects, &open](int /*depth*/, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    using E = nlohmann::json::parse_event_t;
    switch (event) {
      case E::object_start:
        if (++open > kMaxDepth) throw Refused{};
        open_objects.emplace_back();
        break;
      case E::array_start:
        if (++open > kMaxDepth) throw Refused{};
        break;
      case E::object_end:
        --open;
        if (!open_objects.empty()) open_objects.pop_back();
        break;
      case E::array_end:
        --open;
        break;
      case E::key:
        if (!open_objects.empty() && !open_objects.back().insert(parsed.get<std::string>()).second) {
          throw Refused{};
        }
        break;
      default:
        break;
    }
    return true;
  };
  try {
    auto doc = nlohmann::json::parse(text.begin(), text.end(), callback, /*allow_exceptions=*/true,
                                     /*ignore_comments=*/false);
    if (doc.is_discarded()) return std::nullopt;
    return doc;
  } catch (const Refused&) {
    return std::nullopt;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> write(const nlohmann::ordered_json& value, std::string* error) {
  try {
    return value.dump();
  } catch (const nlohmann::json::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

std::optional<std::string> write_pretty(const nlohmann::ordered_json& value, std::string* error) {
  try {
    return value.dump(2);
  } catch (const nlohmann::json::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

std::optional<std::int64_t> as_integer(const nlohmann::json& v) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  return std::nullopt;
}

bool ObjectReader::has(std::string_view key) const {
  return v_.is_object() && v_.find(std::string(key)) != v_.end();
}

const nlohmann::json* ObjectReader::raw(std::string_view key) const {
  if (!v_.is_object()) return nullptr;
  auto it = v_.find(std::string(key));
  if (it == v_.end() || it->is_null()) return nullptr;
  return &*it;
}

const nlohmann::json* ObjectReader::required(std::string_view key) {
  const auto* v = raw(key);
  if (v == nullptr) ok_ = false;
  return v;
}

const nlohmann::json* ObjectReader::optional_value(std::string_view key) { return raw(key); }

std::string ObjectReader::text(std::string_view key) {
  const auto* v = required(key);
  if (v == nullptr) return {};
  if (!v->is_string()) {
    ok_ = false;
    return {};
  }
  return v->get<std::string>();
}

std::optional<std::string> ObjectReader::opt_text(std::string_view key) {
  const auto* v = optional_value(key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_string()) {
    ok_ = false;
    return std::nullopt;
  }
  return v->get<std::string>();
}

bool ObjectReader::boolean(std::string_view key) {
  const auto* v = required(key);
  if (v == nullptr) return false;
  if (!v->is_boolean()) {
    ok_ = false;
    return false;
  }
  return v->get<bool>();
}

std::optional<bool> ObjectReader::opt_boolean(std::string_view key) {
  const auto* v = optional_value(key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_boolean()) {
    ok_ = false;
    return std::nullopt;
  }
  return v->get<bool>();
}

std::int64_t ObjectReader::integer(std::string_view key) {
  const auto* v = required(key);
  if (v == nullptr) return 0;
  auto i = as_integer(*v);
  if (!i) {
    ok_ = false;
    return 0;
  }
  return *i;
}

std::optional<std::int64_t> ObjectReader::opt_integer(std::string_view key) {
  const auto* v = optional_value(key);
  if (v == nullptr) return std::nullopt;
  auto i = as_integer(*v);
  if (!i) ok_ = false;
  return i;
}

double ObjectReader::number(std::string_view key) {
  const auto* v = required(key);
  if (v == nullptr) return 0;
  if (!v->is_number()) {
    ok_ = false;
    return 0;
  }
  return v->get<double>();
}

std::optional<double> ObjectReader::opt_number(std::string_view key) {
  const auto* v = optional_value(key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_number()) {
    ok_ = false;
    return std::nullopt;
  }
  return v->get<double>();
}

}  // namespace tavrena::strict_json
