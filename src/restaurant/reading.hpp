// Field readers shared by the restaurant's records: most platform keys may be absent and then
// take a default, while a value that is present must have the right type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/strict_json.hpp"

namespace tavrena::reading {

// A text that may be absent (empty text) but never null or of another type.
inline std::string text_or_empty(strict_json::ObjectReader& r, std::string_view key) { return r.text_or(key, ""); }

// A JSON array of records, each read by `read`; nullopt when it is not an array or an
// element does not read.
template <class Read>
auto read_list(const nlohmann::json& value, Read read)
    -> std::optional<std::vector<typename decltype(read(value))::value_type>> {
  using T = typename decltype(read(value))::value_type;
  if (!value.is_array()) return std::nullopt;
  std::vector<T> out;
  out.reserve(value.size());
  for (const auto& element : value) {
    auto item = read(element);
    if (!item) return std::nullopt;
    out.push_back(std::move(*item));
  }
  return out;
}

// An optional list: absent gives an empty list; null or another type fails the reader.
template <class Read>
auto list_or_empty(strict_json::ObjectReader& r, const nlohmann::json& object, std::string_view key, Read read)
    -> std::vector<typename decltype(read(object))::value_type> {
  auto it = object.is_object() ? object.find(std::string(key)) : object.end();
  if (!object.is_object() || it == object.end()) return {};
  auto list = read_list(*it, read);
  if (!list) {
    r.fail();
    return {};
  }
  return std::move(*list);
}

inline nlohmann::ordered_json or_null(const std::optional<std::string>& v) {
  return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}
inline nlohmann::ordered_json or_null(const std::optional<std::int64_t>& v) {
  return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}
inline nlohmann::ordered_json or_null(const std::optional<bool>& v) {
  return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}

}  // namespace tavrena::reading
