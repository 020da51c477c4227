// Records read straight from the fast reader's tree, for the large answers (a page of orders):
// the same checks as strict_json::parse and the same reading as records::read_record, without
// making the JSON library's values first and copying every text out of them again.
//
// Kept out of base/records.hpp so that only the readers that use it compile the fast reader's
// header.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include "base/records.hpp"
#include "base/strict_json.hpp"

namespace tavrena::strict_json {

enum class Tree {
  Read,     // the tree is there and passed every check
  Refused,  // the text is no JSON the strict reader takes
  Library,  // only the JSON library's reading can decide (parse_with_library)
};

// The fast reader's tree of `text` after the checks of strict_json::parse. The tree lives in
// this thread's reader: it stays valid until the next reading on this thread, and the reader
// calls release_tree with the text's size when done with it.
Tree read_tree(std::string_view text, simdjson::dom::element& root);
void release_tree(std::size_t text_size);
// What parse answers for a text the fast reader leaves undecided.
std::optional<nlohmann::json> parse_with_library(std::string_view text);
// A value of a checked tree as the JSON library keeps it.
nlohmann::json library_value(simdjson::dom::element element);

// The fast reader's tree as the record readers reach it. Its numbers read as the JSON
// library's would: a whole number that fits in 64 bits is an integer (unsigned when not
// negative), any other a floating one; -0 never reaches a tree (read_tree leaves it to the library).
template <>
struct Access<simdjson::dom::element> {
  using Element = simdjson::dom::element;
  using Type = simdjson::dom::element_type;
  using Found = std::optional<Element>;
  using Held = Element;
  static bool is_object(const Element& v) { return v.type() == Type::OBJECT; }
  static bool is_array(const Element& v) { return v.type() == Type::ARRAY; }
  static bool is_null(const Element& v) { return v.type() == Type::NULL_VALUE; }
  static bool is_string(const Element& v) { return v.type() == Type::STRING; }
  static bool is_boolean(const Element& v) { return v.type() == Type::BOOL; }
  static bool is_number(const Element& v) {
    const auto t = v.type();
    return t == Type::INT64 || t == Type::UINT64 || t == Type::DOUBLE;
  }
  static bool is_unsigned(const Element& v) {
    const auto t = v.type();
    return t == Type::UINT64 || (t == Type::INT64 && v.get_int64().value_unsafe() >= 0);
  }
  static std::string_view text(const Element& v) { return v.get_string().value_unsafe(); }
  static bool boolean(const Element& v) { return v.get_bool().value_unsafe(); }
  // The fast reader gives a whole number past int64 as UINT64: no int64 either way.
  static std::optional<std::int64_t> integer(const Element& v) {
    if (v.type() != Type::INT64) return std::nullopt;
    return v.get_int64().value_unsafe();
  }
  static std::uint64_t unsigned_integer(const Element& v) {
    if (v.type() == Type::UINT64) return v.get_uint64().value_unsafe();
    return static_cast<std::uint64_t>(v.get_int64().value_unsafe());
  }
  static double number(const Element& v) {
    switch (v.type()) {
      case Type::INT64: return static_cast<double>(v.get_int64().value_unsafe());
      case Type::UINT64: return static_cast<double>(v.get_uint64().value_unsafe());
      default: return v.get_double().value_unsafe();
    }
  }
  static std::size_t size(const Element& v) { return simdjson::dom::array(v).size(); }
  static Found element(const Element& array, std::size_t i) {
    auto found = simdjson::dom::array(array).at(i);
    if (found.error() != simdjson::SUCCESS) return std::nullopt;
    return found.value_unsafe();
  }
  // A key given twice never reaches a tree, so the first match is the only one.
  static Found member(const Element& object, std::string_view key) {
    auto found = simdjson::dom::object(object).at_key(key);
    if (found.error() != simdjson::SUCCESS) return std::nullopt;
    return found.value_unsafe();
  }
  template <class F>
  static bool each(const Element& array, F&& each) {
    for (const Element element : simdjson::dom::array(array)) {
      if (!each(element)) return false;
    }
    return true;
  }
  static nlohmann::json library_value(const Element& v) { return strict_json::library_value(v); }
};

}  // namespace tavrena::strict_json

namespace tavrena::records {

// The record of a text as read_record(*strict_json::parse(text)) would answer it, read
// straight from the fast reader's tree; nullopt when the text or the record does not read.
template <Record R>
std::optional<R> parse_record(std::string_view text) {
  simdjson::dom::element root;
  switch (strict_json::read_tree(text, root)) {
    case strict_json::Tree::Refused: return std::nullopt;
    case strict_json::Tree::Library: {
      const auto doc = strict_json::parse_with_library(text);
      return doc ? read_record<R>(*doc) : std::nullopt;
    }
    case strict_json::Tree::Read: break;
  }
  std::optional<R> out(std::in_place);
  if (!detail::read_record_into(root, *out)) out.reset();
  strict_json::release_tree(text.size());
  return out;
}

}  // namespace tavrena::records
