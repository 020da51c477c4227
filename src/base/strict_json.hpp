// The one strict JSON reader for everything that comes from outside (the platform, local
// files), and the writer for records towards the interface.
//
// Reading refuses the whole document on: a byte order mark, a key given twice in an object,
// invalid UTF-8, a NUL byte, nesting deeper than kMaxDepth, or anything but white space after
// the value. Field readers refuse a null
// where the field does not allow it, another JSON type, and integers written with a
// fraction or an exponent or outside the signed 64-bit range. There are no partial reads.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tavrena::strict_json {

// Objects and arrays inside one another: no record comes near this, and a value nested
// deeper could exhaust the stack of whatever walks it.
inline constexpr std::size_t kMaxDepth = 64;

std::optional<nlohmann::json> parse(std::string_view text);

// Compact text of a record for the interface. Invalid UTF-8 in a string makes it fail.
std::optional<std::string> write(const nlohmann::ordered_json& value, std::string* error = nullptr);
// Pretty text with a two-space indent and no final line break (local preference files).
std::optional<std::string> write_pretty(const nlohmann::ordered_json& value, std::string* error = nullptr);

// A JSON integer that was written without fraction or exponent and fits in int64.
std::optional<std::int64_t> as_integer(const nlohmann::json& v);

// How a reader reaches the values of one parsed document: the JSON library's value here;
// base/strict_tree.hpp gives the same for the fast reader's own tree, so that records can be
// read straight from it without making library values first. `Found` is a value that may be
// none (tested with `if`, reached with `*`); `Held` is how a reader keeps its object.
template <class V>
struct Access;

template <>
struct Access<nlohmann::json> {
  using Found = const nlohmann::json*;
  using Held = const nlohmann::json&;
  static bool is_object(const nlohmann::json& v) { return v.is_object(); }
  static bool is_array(const nlohmann::json& v) { return v.is_array(); }
  static bool is_null(const nlohmann::json& v) { return v.is_null(); }
  static bool is_string(const nlohmann::json& v) { return v.is_string(); }
  static bool is_boolean(const nlohmann::json& v) { return v.is_boolean(); }
  static bool is_number(const nlohmann::json& v) { return v.is_number(); }
  // Whole and not negative: the reader keeps such a number unsigned.
  static bool is_unsigned(const nlohmann::json& v) { return v.is_number_unsigned(); }
  static const std::string& text(const nlohmann::json& v) { return *v.get_ptr<const std::string*>(); }
  static bool boolean(const nlohmann::json& v) { return v.get<bool>(); }
  static std::optional<std::int64_t> integer(const nlohmann::json& v) { return as_integer(v); }
  static std::uint64_t unsigned_integer(const nlohmann::json& v) { return v.get<std::uint64_t>(); }
  static double number(const nlohmann::json& v) { return v.get<double>(); }
  static std::size_t size(const nlohmann::json& v) { return v.size(); }
  static Found element(const nlohmann::json& array, std::size_t i) { return &array[i]; }
  static Found member(const nlohmann::json& object, std::string_view key) {
    // The object's map compares keys with any string type: no string is made for the lookup.
    const auto& members = *object.get_ptr<const nlohmann::json::object_t*>();
    auto it = members.find(key);
    return it == members.end() ? nullptr : &it->second;
  }
  // Each element of an array, in order, while `each` answers true.
  template <class F>
  static bool each(const nlohmann::json& array, F&& each) {
    for (const auto& element : array) {
      if (!each(element)) return false;
    }
    return true;
  }
  // The value as the JSON library keeps it.
  static const nlohmann::json& library_value(const nlohmann::json& v) { return v; }
};

// Reads the fields of one JSON object. Every read records a failure instead of throwing;
// `ok()` tells whether all reads so far succeeded. Keys a record does not list are skipped.
template <class V>
class BasicObjectReader {
  using A = Access<V>;

 public:
  using Found = typename A::Found;

  explicit BasicObjectReader(const V& value) : v_(value), ok_(A::is_object(value)) {}
  // A record that may also come as a JSON array of its values in the order of `fields`:
  // values missing at the end are absent, more values than fields make it unreadable.
  // `fields` must outlive the reader.
  BasicObjectReader(const V& value, std::span<const std::string_view> fields)
      : v_(value),
        fields_(fields),
        ok_(A::is_object(value) || (A::is_array(value) && A::size(value) <= fields.size())) {}

  bool ok() const { return ok_; }
  void fail() { ok_ = false; }
  bool has(std::string_view key) const { return static_cast<bool>(find(key)); }

  std::string text(std::string_view key) {
    const auto v = required(key);
    return v ? text_of(*v) : std::string();
  }
  std::optional<std::string> opt_text(std::string_view key) {
    const auto v = raw(key);
    if (!v) return std::nullopt;
    if (!A::is_string(*v)) return failed();
    return std::string(A::text(*v));
  }
  bool boolean(std::string_view key) {
    const auto v = required(key);
    return v ? boolean_of(*v) : false;
  }
  std::optional<bool> opt_boolean(std::string_view key) {
    const auto v = raw(key);
    if (!v) return std::nullopt;
    if (!A::is_boolean(*v)) return failed();
    return A::boolean(*v);
  }
  std::int64_t integer(std::string_view key) {
    const auto v = required(key);
    return v ? integer_of(*v) : 0;
  }
  std::optional<std::int64_t> opt_integer(std::string_view key) {
    const auto v = raw(key);
    if (!v) return std::nullopt;
    auto i = A::integer(*v);
    if (!i) ok_ = false;
    return i;
  }
  double number(std::string_view key) {
    const auto v = required(key);
    if (!v) return 0;
    if (!A::is_number(*v)) {
      ok_ = false;
      return 0;
    }
    return A::number(*v);
  }
  std::optional<double> opt_number(std::string_view key) {
    const auto v = raw(key);
    if (!v) return std::nullopt;
    if (!A::is_number(*v)) return failed();
    return A::number(*v);
  }
  // Fields with a default: an absent key gives the default; null is refused like any other
  // value of the wrong type.
  std::string text_or(std::string_view key, std::string_view fallback) {
    const auto v = find(key);
    return v ? text_of(*v) : std::string(fallback);
  }
  bool boolean_or(std::string_view key, bool fallback) {
    const auto v = find(key);
    return v ? boolean_of(*v) : fallback;
  }
  std::int64_t integer_or(std::string_view key, std::int64_t fallback) {
    const auto v = find(key);
    return v ? integer_of(*v) : fallback;
  }
  // A text with three states: absent (nullopt), null (an empty optional inside), or the text.
  std::optional<std::optional<std::string>> text_or_null(std::string_view key) {
    const auto v = find(key);
    if (!v) return std::nullopt;
    if (A::is_null(*v)) return std::optional<std::string>();
    if (!A::is_string(*v)) return failed();
    return std::optional<std::string>(A::text(*v));
  }
  // The JSON array of a key, for the caller to read element by element. A required list
  // must be there; an optional one may be left out (none). Null is no list.
  Found list(std::string_view key) {
    const auto v = find(key);
    if (!v || !A::is_array(*v)) {
      ok_ = false;
      return Found{};
    }
    return v;
  }
  Found opt_list(std::string_view key) {
    const auto v = find(key);
    if (!v) return Found{};
    if (!A::is_array(*v)) {
      ok_ = false;
      return Found{};
    }
    return v;
  }
  // The raw value of a key (absent or null give none); the caller checks the type.
  Found raw(std::string_view key) const {
    const auto v = find(key);
    return v && !A::is_null(*v) ? v : Found{};
  }

 private:
  // The value of a key as given, null included; none when absent.
  Found find(std::string_view key) const {
    if (A::is_object(v_)) return A::member(v_, key);
    if (A::is_array(v_)) {
      const std::size_t n = A::size(v_);
      for (std::size_t i = 0; i < fields_.size() && i < n; ++i) {
        if (fields_[i] == key) return A::element(v_, i);
      }
    }
    return Found{};
  }
  Found required(std::string_view key) {
    const auto v = raw(key);
    if (!v) ok_ = false;
    return v;
  }
  std::nullopt_t failed() {
    ok_ = false;
    return std::nullopt;
  }
  // The readers of one value already found (null included), shared by the required, optional
  // and defaulted forms so that each looks its key up once.
  std::string text_of(const V& v) {
    if (!A::is_string(v)) {
      ok_ = false;
      return {};
    }
    return std::string(A::text(v));
  }
  bool boolean_of(const V& v) {
    if (!A::is_boolean(v)) {
      ok_ = false;
      return false;
    }
    return A::boolean(v);
  }
  std::int64_t integer_of(const V& v) {
    auto i = A::integer(v);
    if (!i) {
      ok_ = false;
      return 0;
    }
    return *i;
  }

  typename A::Held v_;
  std::span<const std::string_view> fields_;  // the array form's order; empty: objects only
  bool ok_;
};

// The reader of the JSON library's values; compiled once, in strict_json.cpp.
extern template class BasicObjectReader<nlohmann::json>;
using ObjectReader = BasicObjectReader<nlohmann::json>;

}  // namespace tavrena::strict_json
