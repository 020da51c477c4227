// The argument types a command's function may take. Each type says how the table shows it,
// how a call's value is checked before the command runs and read into it, and a valid value
// of its own (its example), so a test can build a valid call of every row from the table.
// An area adds a type of its own with an `Arg` of it beside its rows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tavrena::commands {

enum class ArgType {
  Text,
  Bool,
  Number,
  Whole,  // a signed 64-bit integer, written without fraction or exponent
  TextList,
  ByteList,
  Record,   // a record of its own area, checked as an object here and read by its type
  Checked,  // a value its area checks itself (`check`), named by `record` in refusals
};

struct ArgSpec {
  std::string_view key;
  ArgType type;
  bool optional = false;
  std::string_view record = {};                    // the type's name, for Record and Checked arguments
  bool (*check)(const nlohmann::json&) = nullptr;  // for Checked arguments
  nlohmann::json (*example)() = nullptr;           // a valid value
};

// What an argument type says of itself; `Arg<T>` is specialised for each type a command's
// function takes, with `Value` (what the call holds), `type`, `read` (nullopt: the value is
// refused as mistyped) and `example`; Record and Checked types add `name` (and `check`).
template <class T>
struct Arg {};

template <class T>
concept IsArg = requires {
  Arg<T>::type;
};

struct ArgBase {
  static constexpr bool optional = false;
  static constexpr std::string_view name = {};
  static constexpr bool (*check)(const nlohmann::json&) = nullptr;
};

// A list of bytes (each a whole number from 0 to 255), as the bytes they are.
struct Bytes {
  std::string data;
};

template <>
struct Arg<std::string> : ArgBase {
  using Value = std::string;
  static constexpr ArgType type = ArgType::Text;
  static std::optional<Value> read(const nlohmann::json& v) { return v.get<std::string>(); }
  static nlohmann::json example() { return "abc"; }
};
template <>
struct Arg<std::string_view> : Arg<std::string> {};
template <>
struct Arg<bool> : ArgBase {
  using Value = bool;
  static constexpr ArgType type = ArgType::Bool;
  static std::optional<Value> read(const nlohmann::json& v) { return v.get<bool>(); }
  static nlohmann::json example() { return true; }
};
template <>
struct Arg<double> : ArgBase {
  using Value = double;
  static constexpr ArgType type = ArgType::Number;
  static std::optional<Value> read(const nlohmann::json& v) { return v.get<double>(); }
  static nlohmann::json example() { return 42.5; }
};
template <>
struct Arg<std::int64_t> : ArgBase {
  using Value = std::int64_t;
  static constexpr ArgType type = ArgType::Whole;
  static std::optional<Value> read(const nlohmann::json& v);
  static nlohmann::json example() { return 1; }
};
template <>
struct Arg<std::vector<std::string>> : ArgBase {
  using Value = std::vector<std::string>;
  static constexpr ArgType type = ArgType::TextList;
  static std::optional<Value> read(const nlohmann::json& v) { return v.get<std::vector<std::string>>(); }
  static nlohmann::json example() { return nlohmann::json::array({"a", "b"}); }
};
template <>
struct Arg<Bytes> : ArgBase {
  using Value = Bytes;
  static constexpr ArgType type = ArgType::ByteList;
  static std::optional<Value> read(const nlohmann::json& v);
  static nlohmann::json example() { return nlohmann::json::array({0, 255}); }
};

// An argument the call may leave out (or send as null): the function gets nullopt.
template <IsArg T>
struct Arg<std::optional<T>> : Arg<T> {
  using Value = std::optional<typename Arg<T>::Value>;
  static constexpr bool optional = true;
  static std::optional<Value> read(const nlohmann::json& v) {
    // Built in place: GCC 12 takes a moved empty inner value for one read uninitialized.
    if (v.is_null()) return std::optional<Value>(std::in_place, std::nullopt);
    auto inner = Arg<T>::read(v);
    if (!inner) return std::nullopt;
    return std::optional<Value>(std::in_place, std::move(*inner));
  }
};

// A fixed text given as a template argument (an argument type's name, an example's text).
template <std::size_t N>
struct FixedText {
  char text[N];
  constexpr FixedText(const char (&s)[N]) { std::copy_n(s, N, text); }  // NOLINT: implicit by design
  constexpr std::string_view view() const { return {text, N - 1}; }
};

// The `Arg` of an area's own type, which its area reads with `kRead` (a value, or nullopt when
// refused) and names `kName` in refusals; `kExample` gives a valid value. A Checked type is first
// checked by `kCheck`, a Record type as an object. An area writes
//   template <> struct Arg<NewStaff> : CheckedArg<NewStaff, "NewStaff", is_new_staff, read_new_staff, example> {};
template <class T, ArgType kType, FixedText kName, auto kRead, auto kExample, auto kCheck>
struct AreaArg : ArgBase {
  using Value = T;
  static constexpr ArgType type = kType;
  static constexpr std::string_view name = kName.view();
  static constexpr bool (*check)(const nlohmann::json&) = kCheck;
  static std::optional<Value> read(const nlohmann::json& v) { return kRead(v); }
  static nlohmann::json example() { return kExample(); }
};

template <class T, FixedText kName, auto kCheck, auto kRead, auto kExample>
using CheckedArg = AreaArg<T, ArgType::Checked, kName, kRead, kExample, kCheck>;

template <class T, FixedText kName, auto kRead, auto kExample>
using RecordArg = AreaArg<T, ArgType::Record, kName, kRead, kExample, nullptr>;

// One of a few texts, read by `kParse` (nullopt: not one of them); `kExample` is one of them.
template <class T, FixedText kName, auto kParse, FixedText kExample>
using TextChoiceArg =
    CheckedArg<T, kName,
               [](const nlohmann::json& v) { return v.is_string() && kParse(v.get<std::string>()).has_value(); },
               [](const nlohmann::json& v) { return kParse(v.get<std::string>()); },
               [] { return nlohmann::json(kExample.view()); }>;

// The example of a type whose fields may all be left out.
inline nlohmann::json empty_record() { return nlohmann::json::object(); }

template <class T>
ArgSpec arg_spec(std::string_view key) {
  return ArgSpec{key, Arg<T>::type, Arg<T>::optional, Arg<T>::name, Arg<T>::check, &Arg<T>::example};
}

}  // namespace tavrena::commands
