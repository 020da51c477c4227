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

// Reads the fields of one JSON object. Every read records a failure instead of throwing;
// `ok()` tells whether all reads so far succeeded. Keys a record does not list are skipped.
class ObjectReader {
 public:
  explicit ObjectReader(const nlohmann::json& value) : v_(value), ok_(value.is_object()) {}
  // A record that may also come as a JSON array of its values in the order of `fields`:
  // values missing at the end are absent, more values than fields make it unreadable.
  // `fields` must outlive the reader.
  ObjectReader(const nlohmann::json& value, std::span<const std::string_view> fields);

  bool ok() const { return ok_; }
  void fail() { ok_ = false; }
  bool has(std::string_view key) const;

  std::string text(std::string_view key);
  std::optional<std::string> opt_text(std::string_view key);
  bool boolean(std::string_view key);
  std::optional<bool> opt_boolean(std::string_view key);
  std::int64_t integer(std::string_view key);
  std::optional<std::int64_t> opt_integer(std::string_view key);
  double number(std::string_view key);
  std::optional<double> opt_number(std::string_view key);
  // Fields with a default: an absent key gives the default; null is refused like any other
  // value of the wrong type.
  std::string text_or(std::string_view key, std::string_view fallback);
  bool boolean_or(std::string_view key, bool fallback);
  std::int64_t integer_or(std::string_view key, std::int64_t fallback);
  // A text with three states: absent (nullopt), null (an empty optional inside), or the text.
  std::optional<std::optional<std::string>> text_or_null(std::string_view key);
  // The JSON array of a key, for the caller to read element by element. A required list
  // must be there; an optional one may be left out (nullptr). Null is no list.
  const nlohmann::json* list(std::string_view key);
  const nlohmann::json* opt_list(std::string_view key);
  // The raw value of a key (absent or null give nullptr); the caller checks the type.
  const nlohmann::json* raw(std::string_view key) const;

 private:
  // The value of a key as given, null included; nullptr when absent.
  const nlohmann::json* find(std::string_view key) const;
  const nlohmann::json* required(std::string_view key);
  const nlohmann::json* optional_value(std::string_view key);
  std::string text_of(const nlohmann::json& v);
  bool boolean_of(const nlohmann::json& v);
  std::int64_t integer_of(const nlohmann::json& v);
  const nlohmann::json& v_;
  std::span<const std::string_view> fields_;  // the array form's order; empty: objects only
  bool ok_;
};

// A JSON integer that was written without fraction or exponent and fits in int64.
std::optional<std::int64_t> as_integer(const nlohmann::json& v);

}  // namespace tavrena::strict_json
