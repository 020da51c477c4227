// Reading and writing outside records from one field list per record, so a record's keys, their
// order, their types and their rules are written down once and drive both directions.
//
// A record is a struct with `static constexpr auto fields()` answering a tuple of fields in the
// record's written order:
// - `field("key", &R::member)`: a plain member is defaulted (absent keeps the member's initial
//   value; null fails), a `std::optional` member is optional (absent or null is none);
// - `required("key", &R::member)`: absent or null fails;
// - `omitted_when_absent("key", &R::member)`: optional, and left out of the written record when
//   none (elsewhere an absent optional value is written as null);
// - `nullable("key", &R::member)`: three states in an optional optional: absent is none, null is
//   an empty value (a change that clears), and the written record leaves out only the absent;
// - `renamed("key", "written", &R::member)`: defaulted or optional, written under another key;
// - `written_only("key", &R::member)`: a value of our own, never read from outside.
// Reading goes through strict_json::ObjectReader: keys a record does not list are skipped, a
// value of another JSON type fails, integers must be whole JSON numbers within int64 (an
// `std::uint64_t` member also refuses a negative one, a narrower integer one it cannot hold),
// other numbers must be finite, and any failure fails the whole read. An enumeration with
// `choices` (below) travels as one of its texts; another text fails. A `nlohmann::json` member keeps any value as it
// came. A record with `static constexpr bool kArrayForm = true` may also come as a JSON array of its values in the
// field list's order. Writing gives every key in the declared order.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/choices.hpp"
#include "base/strict_json.hpp"

namespace tavrena::records {

enum class Rule { Defaulted, Required, OmittedWhenAbsent, Nullable, WrittenOnly };

template <class R, class T>
struct Field {
  using Value = T;
  std::string_view key;
  std::string_view written_key;
  T R::*member;
  Rule rule;
};

template <class R, class T>
constexpr Field<R, T> field(std::string_view key, T R::*member) {
  return {key, key, member, Rule::Defaulted};
}

template <class R, class T>
constexpr Field<R, T> required(std::string_view key, T R::*member) {
  return {key, key, member, Rule::Required};
}

template <class R, class T>
constexpr Field<R, std::optional<T>> omitted_when_absent(std::string_view key, std::optional<T> R::*member) {
  return {key, key, member, Rule::OmittedWhenAbsent};
}

template <class R, class T>
constexpr Field<R, std::optional<std::optional<T>>> nullable(std::string_view key,
                                                             std::optional<std::optional<T>> R::*member) {
  static_assert(std::is_same_v<T, std::string>, "a nullable field is a text");
  return {key, key, member, Rule::Nullable};
}

template <class R, class T>
constexpr Field<R, T> written_only(std::string_view key, T R::*member) {
  return {key, key, member, Rule::WrittenOnly};
}

template <class R, class T>
constexpr Field<R, T> renamed(std::string_view key, std::string_view written_key, T R::*member) {
  return {key, written_key, member, Rule::Defaulted};
}

template <class R>
concept Record = requires {
  R::fields();
};

// A record's own name, without its namespace ("Order"), as the command table shows it.
template <class R>
constexpr std::string_view name_of() {
#if defined(__clang__) || defined(__GNUC__)
  // "… name_of() [with R = tavrena::Order; …]" (GCC) or "… name_of() [R = tavrena::Order]".
  constexpr std::string_view signature = __PRETTY_FUNCTION__;
  constexpr auto start = signature.find("R = ") + 4;
  constexpr auto full = signature.substr(start, signature.find_first_of(";]", start) - start);
#elif defined(_MSC_VER)
  // "… name_of<struct tavrena::Order>(void)".
  constexpr std::string_view signature = __FUNCSIG__;
  constexpr auto start = signature.find("name_of<") + 8;
  constexpr auto full = signature.substr(start, signature.rfind(">(") - start);
#endif
  constexpr auto colons = full.rfind("::");
  return colons == std::string_view::npos ? full : full.substr(colons + 2);
}

namespace detail {

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};

template <class R>
constexpr bool array_form() {
  if constexpr (requires { R::kArrayForm; }) {
    return R::kArrayForm;
  } else {
    return false;
  }
}

template <class R>
constexpr auto keys_of() {
  return std::apply([](const auto&... f) { return std::array<std::string_view, sizeof...(f)>{f.key...}; }, R::fields());
}

// The keys in field order, for the array form; they live as long as the program.
template <class R>
inline constexpr auto kKeys = keys_of<R>();

// Reading is written once over any parsed document a strict_json::Access reaches: the JSON
// library's values, or the fast reader's tree (base/strict_tree.hpp).
template <class V, class T>
bool read_any(const V& v, T& out);

template <class V, Record R>
bool read_all(strict_json::BasicObjectReader<V>& r, R& out);

template <class V, Record R>
bool read_record_into(const V& v, R& out) {
  if constexpr (array_form<R>()) {
    strict_json::BasicObjectReader<V> r(v, kKeys<R>);
    return read_all(r, out);
  } else {
    strict_json::BasicObjectReader<V> r(v);
    return read_all(r, out);
  }
}

// One value already found, null included, read as T.
template <class V, class T>
bool read_any(const V& v, T& out) {
  using A = strict_json::Access<V>;
  if constexpr (std::is_same_v<T, std::string>) {
    if (!A::is_string(v)) return false;
    out = A::text(v);
    return true;
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!A::is_boolean(v)) return false;
    out = A::boolean(v);
    return true;
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    const auto i = A::integer(v);
    if (!i) return false;
    out = *i;
    return true;
  } else if constexpr (std::is_same_v<T, std::uint64_t>) {
    if (!A::is_unsigned(v)) return false;
    out = A::unsigned_integer(v);
    return true;
  } else if constexpr (ChoiceEnum<T>) {
    if (!A::is_string(v)) return false;
    const auto value = choice_of<T>(A::text(v));
    if (!value) return false;
    out = *value;
    return true;
  } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
    const auto i = A::integer(v);
    if (!i || !std::in_range<T>(*i)) return false;
    out = static_cast<T>(*i);
    return true;
  } else if constexpr (std::is_same_v<T, double>) {
    // Infinity (an overflowing literal such as 1e400) could not be written back as sent.
    if (!A::is_number(v)) return false;
    out = A::number(v);
    return std::isfinite(out);
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    out = A::library_value(v);
    return true;
  } else if constexpr (is_optional<T>::value) {
    if (A::is_null(v)) {
      out.reset();
      return true;
    }
    typename T::value_type value{};
    if (!read_any(v, value)) return false;
    out = std::move(value);
    return true;
  } else if constexpr (is_vector<T>::value) {
    if (!A::is_array(v)) return false;
    out.clear();
    out.reserve(A::size(v));
    return A::each(v, [&](const V& element) {
      typename T::value_type value{};
      if (!read_any(element, value)) return false;
      out.push_back(std::move(value));
      return true;
    });
  } else {
    static_assert(Record<T>, "a field's type must be text, a number, a boolean, a list, optional or a record");
    return read_record_into(v, out);
  }
}

// One field by its rule. Texts, integers and booleans use the reader's own field reads.
template <class V, class T>
void read_field(strict_json::BasicObjectReader<V>& r, std::string_view key, Rule rule, T& out) {
  if (rule == Rule::WrittenOnly) return;
  const bool required = rule == Rule::Required;
  if constexpr (std::is_same_v<T, std::string>) {
    out = required ? r.text(key) : r.text_or(key, out);
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    out = required ? r.integer(key) : r.integer_or(key, out);
  } else if constexpr (std::is_same_v<T, bool>) {
    out = required ? r.boolean(key) : r.boolean_or(key, out);
  } else if constexpr (std::is_same_v<T, std::optional<std::optional<std::string>>>) {
    out = r.text_or_null(key);
  } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
    out = r.opt_text(key);
  } else if constexpr (std::is_same_v<T, std::optional<std::int64_t>>) {
    out = r.opt_integer(key);
  } else if constexpr (std::is_same_v<T, std::optional<bool>>) {
    out = r.opt_boolean(key);
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    // Any value as it came; absent or null keeps the member's null.
    if (const auto v = r.raw(key)) {
      out = strict_json::Access<V>::library_value(*v);
    } else if (required) {
      r.fail();
    }
  } else if constexpr (is_vector<T>::value) {
    const auto list = required ? r.list(key) : r.opt_list(key);
    if (list && !read_any(*list, out)) r.fail();
  } else if constexpr (is_optional<T>::value) {
    const auto v = r.raw(key);
    if (!v) {
      out.reset();
    } else if (!read_any(*v, out)) {
      r.fail();
    }
  } else {
    // A record, a double, a choice or another integer: absent keeps the default unless
    // required; present, null included, must read.
    if (!required && !r.has(key)) return;
    const auto v = r.raw(key);
    if (!v || !read_any(*v, out)) r.fail();
  }
}

template <class V, Record R>
bool read_all(strict_json::BasicObjectReader<V>& r, R& out) {
  std::apply([&](const auto&... f) { (read_field(r, f.key, f.rule, out.*(f.member)), ...); }, R::fields());
  return r.ok();
}

template <class T>
nlohmann::ordered_json write_any(const T& v);

template <Record R>
nlohmann::ordered_json write_fields(const R& r) {
  auto out = nlohmann::ordered_json::object();
  std::apply(
      [&](const auto&... f) {
        auto one = [&](const auto& fd) {
          const auto& value = r.*(fd.member);
          if constexpr (is_optional<std::decay_t<decltype(value)>>::value) {
            if ((fd.rule == Rule::OmittedWhenAbsent || fd.rule == Rule::Nullable) && !value) return;
          }
          out[std::string(fd.written_key)] = write_any(value);
        };
        (one(f), ...);
      },
      R::fields());
  return out;
}

template <class T>
nlohmann::ordered_json write_any(const T& v) {
  if constexpr (is_optional<T>::value) {
    return v ? write_any(*v) : nlohmann::ordered_json(nullptr);
  } else if constexpr (is_vector<T>::value) {
    auto out = nlohmann::ordered_json::array();
    for (const auto& element : v) out.push_back(write_any(element));
    return out;
  } else if constexpr (Record<T>) {
    return write_fields(v);
  } else if constexpr (ChoiceEnum<T>) {
    return nlohmann::ordered_json(text_of(v));
  } else {
    return nlohmann::ordered_json(v);
  }
}

}  // namespace detail

// The record read from a JSON value; nullopt on any breach of the reading rules.
template <Record R>
std::optional<R> read_record(const nlohmann::json& value) {
  R out{};
  if (!detail::read_record_into(value, out)) return std::nullopt;
  return out;
}

// A JSON array of records; nullopt when it is no array or one element does not read.
template <class T>
std::optional<std::vector<T>> read_list(const nlohmann::json& value) {
  std::vector<T> out;
  if (!detail::read_any(value, out)) return std::nullopt;
  return out;
}

// The one record or list an envelope record carries ({"food": …}), when the envelope reads.
template <Record Envelope, class T>
std::optional<T> read_carried(const nlohmann::json& value, T Envelope::*member) {
  auto envelope = read_record<Envelope>(value);
  if (!envelope) return std::nullopt;
  return std::move((*envelope).*member);
}

// The fields of a record from a reader the caller holds, for a record read with a few keys of
// its own beside them; failures stick to the reader.
template <class V, Record R>
void read_fields(strict_json::BasicObjectReader<V>& r, R& out) {
  (void)detail::read_all(r, out);
}

// A record, a list of records or an optional value as the interface receives it: every key, in
// declared order; an absent optional value is null.
template <class T>
nlohmann::ordered_json write_value(const T& value) {
  return detail::write_any(value);
}

template <Record R>
nlohmann::ordered_json write_record(const R& record) {
  return detail::write_fields(record);
}

// The answer of a command that answers a record.
template <Record R>
nlohmann::ordered_json to_json(const R& record) {
  return write_record(record);
}

}  // namespace tavrena::records

namespace tavrena {
// A record's answer form, wherever a record is written for the interface.
using records::to_json;
}  // namespace tavrena
