#include "base/strict_json.hpp"

#include <algorithm>
#include <limits>
#include <set>
#include <vector>

#include <simdjson.h>

#include "base/strict_tree.hpp"

namespace tavrena::strict_json {

namespace {

bool has_byte_order_mark(std::string_view text) {
  return text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
         static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF;
}

// The checks the JSON library's parser leaves out, as a pass of its own over the text: no key
// twice in one object and no nesting deeper than kMaxDepth. (The library's parse callback
// would do the same in one pass, but this library version searches the enclosing array for a
// discarded value at the end of every object, so a long array of objects took quadratic time.)
class StrictnessCheck final : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override {
    objects_.emplace_back();
    return ++open_ <= kMaxDepth;
  }
  bool key(string_t& key) override { return objects_.back().insert(key).second; }
  bool end_object() override {
    objects_.pop_back();
    --open_;
    return true;
  }
  bool start_array(std::size_t) override { return ++open_ <= kMaxDepth; }
  bool end_array() override {
    --open_;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  std::vector<std::set<std::string>> objects_;
  std::size_t open_ = 0;  // objects and arrays not yet closed
};

// Whether the text may hold the number -0, which the JSON library keeps as a signed integer
// while the fast reader cannot tell it from 0: a "-0" that is not followed by more of a number
// and comes after what can stand before a value. Text inside a string can look the same; that
// only sends the document to the slower reading.
bool may_hold_negative_zero(std::string_view text) {
  for (auto at = text.find("-0"); at != std::string_view::npos; at = text.find("-0", at + 2)) {
    if (at + 2 < text.size()) {
      const char next = text[at + 2];
      if ((next >= '0' && next <= '9') || next == '.' || next == 'e' || next == 'E') continue;
    }
    std::size_t before = at;
    while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t' || text[before - 1] == '\n' ||
                          text[before - 1] == '\r')) {
      --before;
    }
    if (before == 0 || text[before - 1] == ':' || text[before - 1] == '[' || text[before - 1] == ',') return true;
  }
  return false;
}

// Turns the fast reader's tree into the library's value, refusing a key given twice and
// nesting deeper than kMaxDepth. Numbers keep the library's kinds: a whole number without a
// sign is unsigned, with one signed.
bool build(simdjson::dom::element element, nlohmann::json& out, std::size_t depth) {
  using Type = simdjson::dom::element_type;
  switch (element.type()) {
    case Type::OBJECT: {
      if (depth >= kMaxDepth) return false;
      nlohmann::json::object_t members;
      for (const auto field : simdjson::dom::object(element)) {
        auto [it, fresh] = members.emplace(std::string(field.key), nullptr);
        if (!fresh || !build(field.value, it->second, depth + 1)) return false;
      }
      out = std::move(members);
      return true;
    }
    case Type::ARRAY: {
      if (depth >= kMaxDepth) return false;
      const simdjson::dom::array values(element);
      nlohmann::json::array_t items;
      items.reserve(values.size());
      for (const auto value : values) {
        if (!build(value, items.emplace_back(), depth + 1)) return false;
      }
      out = std::move(items);
      return true;
    }
    case Type::STRING: out = std::string(std::string_view(element)); return true;
    case Type::INT64: {
      const std::int64_t i = element.get_int64().value_unsafe();
      if (i >= 0) {
        out = static_cast<std::uint64_t>(i);
      } else {
        out = i;
      }
      return true;
    }
    case Type::UINT64: out = element.get_uint64().value_unsafe(); return true;
    case Type::DOUBLE: out = element.get_double().value_unsafe(); return true;
    case Type::BOOL: out = element.get_bool().value_unsafe(); return true;
    case Type::NULL_VALUE: out = nullptr; return true;
  }
  return false;
}

// The checks the fast reader leaves out, over its tree: no key twice in one object and no
// nesting deeper than kMaxDepth. `keys` holds the keys of the objects being walked, each
// object's above its parent's, so that no object needs a set of its own.
bool check_tree(simdjson::dom::element element, std::size_t depth, std::vector<std::string_view>& keys) {
  using Type = simdjson::dom::element_type;
  switch (element.type()) {
    case Type::OBJECT: {
      if (depth >= kMaxDepth) return false;
      const std::size_t first = keys.size();
      for (const auto field : simdjson::dom::object(element)) {
        keys.push_back(field.key);
        if (!check_tree(field.value, depth + 1, keys)) return false;
      }
      const auto begin = keys.begin() + static_cast<std::ptrdiff_t>(first);
      bool twice = false;
      if (keys.size() - first <= 8) {
        for (auto a = begin; a != keys.end() && !twice; ++a) twice = std::find(a + 1, keys.end(), *a) != keys.end();
      } else {
        std::sort(begin, keys.end());
        twice = std::adjacent_find(begin, keys.end()) != keys.end();
      }
      keys.resize(first);
      return !twice;
    }
    case Type::ARRAY: {
      if (depth >= kMaxDepth) return false;
      for (const auto value : simdjson::dom::array(element)) {
        if (!check_tree(value, depth + 1, keys)) return false;
      }
      return true;
    }
    default: return true;
  }
}

// The fast reader of this thread, its buffers kept from one document to the next.
simdjson::dom::parser& thread_reader() {
  thread_local simdjson::dom::parser reader;
  return reader;
}

// Above this size a document's buffers are given back after reading instead of kept for the
// thread's next document.
constexpr std::size_t kKeptCapacity = 1 << 20;

}  // namespace

// The JSON library's own reading with the checks above: the exact reading of every document
// the fast reader leaves undecided (numbers it does not take, broken text).
std::optional<nlohmann::json> parse_with_library(std::string_view text) {
  StrictnessCheck check;
  if (!nlohmann::json::sax_parse(text.begin(), text.end(), &check, nlohmann::json::input_format_t::json,
                                 /*strict=*/true, /*ignore_comments=*/false)) {
    return std::nullopt;
  }
  auto doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false,
                                   /*ignore_comments=*/false);
  if (doc.is_discarded()) return std::nullopt;
  return doc;
}

namespace {

// The fast reader's tree of the text, without the checks of its keys and depth.
Tree fast_tree(std::string_view text, simdjson::dom::element& root) {
  if (has_byte_order_mark(text)) return Tree::Refused;
  // The JSON library takes a NUL byte for the end of the input and would ignore what follows
  // it; a NUL is never valid JSON text (not white space, and escaped inside strings).
  if (text.find('\0') != std::string_view::npos) return Tree::Refused;
  if (may_hold_negative_zero(text)) return Tree::Library;
  // The fast reader checks the grammar, UTF-8, escapes and trailing text over the whole
  // document at once. What it refuses is read again by the library, which decides: the fast
  // reader refuses some numbers the library takes (integers past 64 bits become floating).
  auto tree = thread_reader().parse(text.data(), text.size());
  if (tree.error() != simdjson::SUCCESS) {
    release_tree(text.size());
    return Tree::Library;
  }
  root = tree.value_unsafe();
  return Tree::Read;
}

}  // namespace

Tree read_tree(std::string_view text, simdjson::dom::element& root) {
  const Tree outcome = fast_tree(text, root);
  if (outcome != Tree::Read) return outcome;
  thread_local std::vector<std::string_view> keys;
  keys.clear();
  if (!check_tree(root, 0, keys)) {
    release_tree(text.size());
    return Tree::Refused;
  }
  return Tree::Read;
}

void release_tree(std::size_t text_size) {
  if (text_size > kKeptCapacity) thread_reader() = simdjson::dom::parser();
}

nlohmann::json library_value(simdjson::dom::element element) {
  nlohmann::json out;
  // The tree passed every check already: the building cannot refuse it.
  build(element, out, 0);
  return out;
}

std::optional<nlohmann::json> parse(std::string_view text) {
  simdjson::dom::element root;
  // Making the library's values checks keys and depth on the way.
  switch (fast_tree(text, root)) {
    case Tree::Refused: return std::nullopt;
    case Tree::Library: return parse_with_library(text);
    case Tree::Read: break;
  }
  std::optional<nlohmann::json> doc(std::in_place);
  if (!build(root, *doc, 0)) doc.reset();
  release_tree(text.size());
  return doc;
}

std::optional<std::string> write(const nlohmann::ordered_json& value, std::string* error) {
  try {
    return value.dump();
  } catch (const nlohmann::json::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

std::optional<std::string> write_pretty(const nlohmann::ordered_json& value, std::string* error) {
  try {
    return value.dump(2);
  } catch (const nlohmann::json::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

std::optional<std::int64_t> as_integer(const nlohmann::json& v) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  return std::nullopt;
}

template class BasicObjectReader<nlohmann::json>;

}  // namespace tavrena::strict_json
