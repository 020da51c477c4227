// What a record looks like to the interface, read from the same field list that writes it, so
// the command table can tell the interface every answer's and every event's shape.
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

template <class T>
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

template <class F>
nlohmann::ordered_json field_shape(const F& f) {
  using T = typename F::Value;
  using Inner = typename value_of_optional<T>::type;
  // A nullable field is an optional text whose value may itself be none.
  using Value = std::conditional_t<is_optional<Inner>::value, typename value_of_optional<Inner>::type, Inner>;
  const bool optional = f.rule == Rule::OmittedWhenAbsent || f.rule == Rule::Nullable;
  const bool nullable = is_optional<T>::value && (f.rule != Rule::OmittedWhenAbsent || is_optional<Inner>::value);
  nlohmann::ordered_json out;
  out["key"] = f.written_key;
  out["type"] = shape<Value>();
  out["optional"] = optional;
  out["nullable"] = nullable;
  return out;
}

}  // namespace detail

template <class T>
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
    return {{"list", shape<typename T::value_type>()}};
  } else {
    static_assert(Record<T>, "a shape is that of a text, a number, a boolean, a choice, a list or a record");
    auto fields = nlohmann::ordered_json::array();
    std::apply([&](const auto&... f) { (fields.push_back(detail::field_shape(f)), ...); }, T::fields());
    nlohmann::ordered_json out;
    out["record"] = name_of<T>();
    out["fields"] = std::move(fields);
    return out;
  }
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
