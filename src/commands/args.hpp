// The argument types a command's function may take. Each type says how the table shows it (its
// tag: "text", "bool", "number", "whole", {"list": "text"}, "bytes", {"choice": [texts]}, or, for
// an area's own type, its shape as the type's reader takes it: a record with its fields), how a
// refusal names it, how a call's value is checked before the command
// runs and read into it, and a valid value of its own (its example), so a test can build a
// valid call of every row from the table. An area adds a type of its own with an `Arg` of it
// beside its rows; an enumeration with `choices` is an argument type as it stands.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/choices.hpp"
#include "base/record_shapes.hpp"

namespace tavrena::commands {

enum class ArgType {
  Text,
  Bool,
  Number,
  Whole,  // a signed 64-bit integer, written without fraction or exponent
  TextList,
  ByteList,
  Record,   // a record of its own area, checked as an object here and read by its type
  Checked,  // a value its area checks itself (`check`)
  Choice,   // one of a few texts
};

struct ArgSpec {
  std::string_view key;
  ArgType type;
  bool optional = false;
  std::string_view record = {};                    // the type's name, for Record and Checked arguments
  std::string_view refused_as = {};                // how refusals name it, when not by `record`
  std::vector<std::string_view> choices = {};      // for Choice arguments
  bool (*check)(const nlohmann::json&) = nullptr;  // for Checked arguments
  nlohmann::json (*example)() = nullptr;           // a valid value
  nlohmann::ordered_json (*shape)() = nullptr;     // for Record and Checked arguments: what the table shows
};

// What an argument type says of itself; `Arg<T>` is specialised for each type a command's
// function takes, with `Value` (what the call holds), `type`, `read` (nullopt: the value is
// refused as mistyped) and `example`; Record and Checked types add `name` and `shape` (and
// `check`, and `refused_as` when a refusal names them otherwise).
template <class T>
struct Arg {};

template <class T>
concept IsArg = requires {
  Arg<T>::type;
};

struct ArgBase {
  static constexpr bool optional = false;
  static constexpr std::string_view name = {};
  static constexpr std::string_view refused_as = {};
  static constexpr bool (*check)(const nlohmann::json&) = nullptr;
  static std::vector<std::string_view> choices() { return {}; }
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

// One of the texts of an enumeration, read as its value.
template <records::ChoiceEnum E>
struct Arg<E> : ArgBase {
  using Value = E;
  static constexpr ArgType type = ArgType::Choice;
  static std::optional<Value> read(const nlohmann::json& v) { return records::choice_of<E>(v.get<std::string>()); }
  static nlohmann::json example() { return std::string(choices().front()); }
  static std::vector<std::string_view> choices() {
    std::vector<std::string_view> texts;
    for (const auto& c : records::all_choices<E>()) texts.push_back(c.text);
    return texts;
  }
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

// A fixed text given as a template argument (an argument type's name, how a refusal names it).
template <std::size_t N>
struct FixedText {
  char text[N];
  constexpr FixedText(const char (&s)[N]) { std::copy_n(s, N, text); }  // NOLINT: implicit by design
  constexpr std::string_view view() const { return {text, N - 1}; }
};

// The `Arg` of an area's own type, a record which its area reads with `kRead` (a value, or nullopt
// when refused) from the record's field list, and names `kName` (refusals say `kRefusedAs` instead
// when given); `kExample` gives a valid value. The table shows the record's fields as that list
// reads them, so the interface can hold what it sends against them field by field. A Checked type
// is first checked by `kCheck`, a Record type as an object. An area writes
//   template <> struct Arg<NewStaff> : CheckedArg<NewStaff, "NewStaff", is_new_staff, read_new_staff, example> {};
// The functions it names are not in an anonymous namespace (make them inline): the unity build
// compiles an area's file as if it were included, and there a base may not name functions of
// internal linkage.
template <class T, ArgType kType, FixedText kName, auto kRead, auto kExample, auto kCheck, FixedText kRefusedAs>
struct AreaArg : ArgBase {
  static_assert(records::Record<T>, "an area's argument type is a record read by its field list");
  using Value = T;
  static constexpr ArgType type = kType;
  static constexpr std::string_view name = kName.view();
  static constexpr std::string_view refused_as = kRefusedAs.view();
  static constexpr bool (*check)(const nlohmann::json&) = kCheck;
  static std::optional<Value> read(const nlohmann::json& v) { return kRead(v); }
  static nlohmann::json example() { return kExample(); }
  static nlohmann::ordered_json shape() { return records::read_shape<T>(); }
};

template <class T, FixedText kName, auto kCheck, auto kRead, auto kExample, FixedText kRefusedAs = "">
using CheckedArg = AreaArg<T, ArgType::Checked, kName, kRead, kExample, kCheck, kRefusedAs>;

template <class T, FixedText kName, auto kRead, auto kExample>
using RecordArg = AreaArg<T, ArgType::Record, kName, kRead, kExample, nullptr, "">;

// The example of a type whose fields may all be left out.
inline nlohmann::json empty_record() { return nlohmann::json::object(); }

template <class T>
ArgSpec arg_spec(std::string_view key) {
  nlohmann::ordered_json (*shape)() = nullptr;
  if constexpr (Arg<T>::type == ArgType::Record || Arg<T>::type == ArgType::Checked) {
    static_assert(
        requires { Arg<T>::shape(); }, "an area's argument type tells the table its shape");
    shape = &Arg<T>::shape;
  }
  return ArgSpec{key,           Arg<T>::type,       Arg<T>::optional,
                 Arg<T>::name,  Arg<T>::refused_as, Arg<T>::choices(),
                 Arg<T>::check, &Arg<T>::example,   shape};
}

}  // namespace tavrena::commands
