// Reading and writing the platform's finance and report records from one field list per
// record, so a record's keys, their order and their types are written down once.
//
// A record is a struct with `static constexpr auto fields()` answering a tuple of
// `field("key", &Record::member)` in the record's declared order. Reading: every key may be
// missing (the member keeps its default), keys a record does not name are skipped, null is
// accepted only by `std::optional` members, integers must be whole JSON numbers within int64,
// other numbers must be finite; any breach fails the whole read. Writing: every key in the
// declared order, an absent optional value as null.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/strict_json.hpp"

namespace tavrena::finance {

template <class R, class T>
struct Field {
  std::string_view key;
  T R::*member;
};

template <class R, class T>
constexpr Field<R, T> field(std::string_view key, T R::*member) {
  return {key, member};
}

template <class R>
concept Record = requires {
  R::fields();
};

namespace fields_detail {

inline bool read_value(const nlohmann::json& v, std::string& out) {
  if (!v.is_string()) return false;
  out = v.get<std::string>();
  return true;
}
inline bool read_value(const nlohmann::json& v, std::int64_t& out) {
  const auto i = strict_json::as_integer(v);
  if (!i) return false;
  out = *i;
  return true;
}
inline bool read_value(const nlohmann::json& v, bool& out) {
  if (!v.is_boolean()) return false;
  out = v.get<bool>();
  return true;
}
// A number the platform may write with a fraction. Infinity (an overflowing literal such as
// 1e400) is refused: it could not be written back as the value that was sent.
inline bool read_value(const nlohmann::json& v, double& out) {
  if (!v.is_number()) return false;
  out = v.get<double>();
  return std::isfinite(out);
}
template <class T>
bool read_value(const nlohmann::json& v, std::optional<T>& out);
template <class T>
bool read_value(const nlohmann::json& v, std::vector<T>& out);
template <Record R>
bool read_value(const nlohmann::json& v, R& out);

template <class T>
bool read_value(const nlohmann::json& v, std::optional<T>& out) {
  if (v.is_null()) {
    out.reset();
    return true;
  }
  T value{};
  if (!read_value(v, value)) return false;
  out = std::move(value);
  return true;
}

template <class T>
bool read_value(const nlohmann::json& v, std::vector<T>& out) {
  if (!v.is_array()) return false;
  out.clear();
  out.reserve(v.size());
  for (const auto& element : v) {
    T value{};
    if (!read_value(element, value)) return false;
    out.push_back(std::move(value));
  }
  return true;
}

template <Record R>
bool read_value(const nlohmann::json& v, R& out) {
  if (!v.is_object()) return false;
  return std::apply(
      [&](const auto&... f) {
        auto one = [&](const auto& fd) {
          auto it = v.find(std::string(fd.key));
          return it == v.end() || read_value(*it, out.*(fd.member));
        };
        return (one(f) && ...);
      },
      R::fields());
}

inline nlohmann::ordered_json write_value(const std::string& v) { return v; }
inline nlohmann::ordered_json write_value(std::int64_t v) { return v; }
inline nlohmann::ordered_json write_value(bool v) { return v; }
inline nlohmann::ordered_json write_value(double v) { return v; }
template <class T>
nlohmann::ordered_json write_value(const std::optional<T>& v);
template <class T>
nlohmann::ordered_json write_value(const std::vector<T>& v);
template <Record R>
nlohmann::ordered_json write_value(const R& r);

template <class T>
nlohmann::ordered_json write_value(const std::optional<T>& v) {
  return v ? write_value(*v) : nlohmann::ordered_json(nullptr);
}

template <class T>
nlohmann::ordered_json write_value(const std::vector<T>& v) {
  auto out = nlohmann::ordered_json::array();
  for (const auto& element : v) out.push_back(write_value(element));
  return out;
}

template <Record R>
nlohmann::ordered_json write_value(const R& r) {
  auto out = nlohmann::ordered_json::object();
  std::apply([&](const auto&... f) { ((out[std::string(f.key)] = write_value(r.*(f.member))), ...); }, R::fields());
  return out;
}

}  // namespace fields_detail

// The record read from a JSON value; nullopt on any breach of the reading rules.
template <Record R>
std::optional<R> read_record(const nlohmann::json& value) {
  R out{};
  if (!fields_detail::read_value(value, out)) return std::nullopt;
  return out;
}

// The record as the interface receives it: every key, in declared order.
template <Record R>
nlohmann::ordered_json write_record(const R& record) {
  return fields_detail::write_value(record);
}

// The answer of a command that answers a record.
template <Record R>
nlohmann::ordered_json to_json(const R& record) {
  return write_record(record);
}

}  // namespace tavrena::finance
