// What a record looks like to the interface, from the same field list that writes and reads it,
// so the command table can tell the interface every answer's and every event's shape as written,
// and the shape of every record the page sends as the native side reads it.
//
// A shape is a JSON value:
// - a tag: "text", "bool", "whole" (an integer), "number", "any" (any JSON value) or "null";
// - {"choice": [texts]}: a text, one of these;
// - {"list": shape}: an array of such values;
// - {"record": name, "fields": [{"key", "type": shape, "optional", "nullable"}]}: an object
//   with exactly these keys, in this order; an optional key may be left out, a nullable one may
//   hold null.
// A value as a whole (an answer, a payload) is {"type": shape, "nullable"}; null where it is
// always null.
//
// Written and read, one field list says different things: the writer gives every key but those
// left out when absent, while the reader does without any key that is not required (a plain
// member keeps its default) and takes null wherever the member may hold none. A record that may
// also come as an array of its values (`kArrayForm`) is shown in its object form.
#pragma once

#include <cstddef>
#include <optional>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/records.hpp"

namespace tavrena::records {

// Whether a value of type T has a shape: a text, a boolean, a number, a choice, any JSON value,
// null, a record, or a list or an optional value of one.
template <class T>
constexpr bool has_shape() {
  if constexpr (detail::is_vector<T>::value || detail::is_optional<T>::value) {
    return has_shape<typename T::value_type>();
  } else {
    return std::is_same_v<T, std::string> || std::is_arithmetic_v<T> || ChoiceEnum<T> ||
           std::is_same_v<T, nlohmann::json> || std::is_same_v<T, std::nullptr_t> || Record<T>;
  }
}

// Which side of a field list a shape tells: what its writer writes, or what its reader takes.
enum class Side { Written, Read };

template <class T, Side kSide = Side::Written>
nlohmann::ordered_json shape();

namespace detail {

template <class T>
struct value_of_optional {
  using type = T;
};
template <class T>
struct value_of_optional<std::optional<T>> {
  using type = T;
};

// Appends the shape of field `f` as side kSide sees it; a field the reader never reads is no
// part of what it takes.
template <Side kSide, class F>
void add_field_shape(nlohmann::ordered_json& fields, const F& f) {
  using T = typename F::Value;
  using Inner = typename value_of_optional<T>::type;
  // A nullable field is an optional text whose value may itself be none.
  using Value = std::conditional_t<is_optional<Inner>::value, typename value_of_optional<Inner>::type, Inner>;
  bool optional = false;
  bool nullable = false;
  if constexpr (kSide == Side::Written) {
    optional = f.rule == Rule::OmittedWhenAbsent || f.rule == Rule::Nullable;
    nullable = is_optional<T>::value && (f.rule != Rule::OmittedWhenAbsent || is_optional<Inner>::value);
  } else {
    if (f.rule == Rule::WrittenOnly) return;
    // An optional member reads an absent key and null as none, whatever its rule; another is
    // refused only when required, and takes null only where it keeps any JSON value.
    const bool required = f.rule == Rule::Required && !is_optional<T>::value;
    optional = !required;
    nullable = is_optional<T>::value || (std::is_same_v<T, nlohmann::json> && !required);
  }
  nlohmann::ordered_json out;
  out["key"] = kSide == Side::Written ? f.written_key : f.key;
  out["type"] = shape<Value, kSide>();
  out["optional"] = optional;
  out["nullable"] = nullable;
  fields.push_back(std::move(out));
}

}  // namespace detail

template <class T, Side kSide>
nlohmann::ordered_json shape() {
  if constexpr (std::is_same_v<T, std::string>) {
    return "text";
  } else if constexpr (std::is_same_v<T, bool>) {
    return "bool";
  } else if constexpr (ChoiceEnum<T>) {
    auto texts = nlohmann::ordered_json::array();
    for (const auto& c : choices(T{})) texts.push_back(c.text);
    return {{"choice", std::move(texts)}};
  } else if constexpr (std::is_integral_v<T>) {
    return "whole";
  } else if constexpr (std::is_floating_point_v<T>) {
    return "number";
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    return "any";
  } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
    return "null";
  } else if constexpr (detail::is_vector<T>::value) {
    static_assert(!detail::is_optional<typename T::value_type>::value, "a list holds no absent values");
    return {{"list", shape<typename T::value_type, kSide>()}};
  } else {
    static_assert(Record<T>, "a shape is that of a text, a number, a boolean, a choice, a list or a record");
    auto fields = nlohmann::ordered_json::array();
    std::apply([&](const auto&... f) { (detail::add_field_shape<kSide>(fields, f), ...); }, T::fields());
    nlohmann::ordered_json out;
    out["record"] = name_of<T>();
    out["fields"] = std::move(fields);
    return out;
  }
}

// The shape of record `R` as its reader takes it: what the page may send as an argument of type R.
template <Record R>
nlohmann::ordered_json read_shape() {
  return shape<R, Side::Read>();
}

// A whole value of type T: {"type", "nullable"} (an optional T may be null), or null for a
// value that is always null.
template <class T>
nlohmann::ordered_json value_shape() {
  if constexpr (std::is_same_v<T, std::nullptr_t>) {
    return nullptr;
  } else {
    using Value = typename detail::value_of_optional<T>::type;
    nlohmann::ordered_json out;
    out["type"] = shape<Value>();
    out["nullable"] = detail::is_optional<T>::value;
    return out;
  }
}

}  // namespace tavrena::records
