// Enumerations that travel as text: each lists its values with their texts once, and the
// records' reading and writing, the command table and any other text of it use that list.
#pragma once

#include <optional>
#include <string_view>
#include <type_traits>

namespace tavrena::records {

// One value of an enumeration and the text it travels as.
template <class E>
struct Choice {
  E value;
  std::string_view text;
};

// An enumeration that travels as text: `choices(E)`, declared beside the enumeration (so that
// its namespace finds it), answers every value the interface may see with its text.
template <class E>
concept ChoiceEnum = std::is_enum_v<E> && requires(E e) {
  choices(e);
};

// Every value with its text, in their order.
template <ChoiceEnum E>
constexpr auto all_choices() {
  return choices(E{});
}

// The text of a value; empty for a value `choices` does not list.
template <ChoiceEnum E>
constexpr std::string_view text_of(E value) {
  for (const auto& c : choices(value)) {
    if (c.value == value) return c.text;
  }
  return {};
}

// The value of exactly this text; none for any other.
template <ChoiceEnum E>
constexpr std::optional<E> choice_of(std::string_view text) {
  for (const auto& c : choices(E{})) {
    if (c.text == text) return c.value;
  }
  return std::nullopt;
}

}  // namespace tavrena::records
