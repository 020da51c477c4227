#include "base/strict_json.hpp"

#include <limits>
#include <set>
#include <vector>

#include <simdjson.h>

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

// Above this size a document's buffers are given back after reading instead of kept for the
// thread's next document.
constexpr std::size_t kKeptCapacity = 1 << 20;

}  // namespace

std::optional<nlohmann::json> parse(std::string_view text) {
  if (has_byte_order_mark(text)) return std::nullopt;
  // The JSON library takes a NUL byte for the end of the input and would ignore what follows
  // it; a NUL is never valid JSON text (not white space, and escaped inside strings).
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  if (may_hold_negative_zero(text)) return parse_with_library(text);
  // The fast reader checks the grammar, UTF-8, escapes and trailing text over the whole
  // document at once. What it refuses is read again by the library, which decides: the fast
  // reader refuses some numbers the library takes (integers past 64 bits become floating).
  thread_local simdjson::dom::parser reader;
  auto tree = reader.parse(text.data(), text.size());
  if (tree.error() != simdjson::SUCCESS) {
    if (text.size() > kKeptCapacity) reader = simdjson::dom::parser();
    return parse_with_library(text);
  }
  std::optional<nlohmann::json> doc(std::in_place);
  if (!build(tree.value_unsafe(), *doc, 0)) doc.reset();
  if (text.size() > kKeptCapacity) reader = simdjson::dom::parser();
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

ObjectReader::ObjectReader(const nlohmann::json& value, std::span<const std::string_view> fields)
    : v_(value), fields_(fields), ok_(value.is_object() || (value.is_array() && value.size() <= fields.size())) {}

const nlohmann::json* ObjectReader::find(std::string_view key) const {
  if (v_.is_object()) {
    // The object's map compares keys with any string type: no string is made for the lookup.
    const auto& members = *v_.get_ptr<const nlohmann::json::object_t*>();
    auto it = members.find(key);
    return it == members.end() ? nullptr : &it->second;
  }
  if (v_.is_array()) {
    for (std::size_t i = 0; i < fields_.size() && i < v_.size(); ++i) {
      if (fields_[i] == key) return &v_[i];
    }
  }
  return nullptr;
}

bool ObjectReader::has(std::string_view key) const { return find(key) != nullptr; }

const nlohmann::json* ObjectReader::raw(std::string_view key) const {
  const auto* v = find(key);
  return v == nullptr || v->is_null() ? nullptr : v;
}

const nlohmann::json* ObjectReader::required(std::string_view key) {
  const auto* v = raw(key);
  if (v == nullptr) ok_ = false;
  return v;
}

const nlohmann::json* ObjectReader::optional_value(std::string_view key) { return raw(key); }

// The readers of one value already found (null included), shared by the required, optional
// and defaulted forms so that each looks its key up once.
std::string ObjectReader::text_of(const nlohmann::json& v) {
  if (!v.is_string()) {
    ok_ = false;
    return {};
  }
  return *v.get_ptr<const std::string*>();
}

bool ObjectReader::boolean_of(const nlohmann::json& v) {
  if (!v.is_boolean()) {
    ok_ = false;
    return false;
  }
  return v.get<bool>();
}

std::int64_t ObjectReader::integer_of(const nlohmann::json& v) {
  auto i = as_integer(v);
  if (!i) {
    ok_ = false;
    return 0;
  }
  return *i;
}

std::string ObjectReader::text(std::string_view key) {
  const auto* v = required(key);
  return v == nullptr ? std::string() : text_of(*v);
}

std::optional<std::string> ObjectReader::opt_text(std::string_view key) {
  const auto* v = optional_value(key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_string()) {
    ok_ = false;
    return std::nullopt;
  }
  return *v->get_ptr<const std::string*>();
}

bool ObjectReader::boolean(std::string_view key) {
  const auto* v = required(key);
  return v == nullptr ? false : boolean_of(*v);
}

std::optional<bool> ObjectReader::opt_boolean(std::string_view key) {
  const auto* v = optional_value(key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_boolean()) {
    ok_ = false;
    return std::nullopt;
  }
  return v->get<bool>();
}

std::int64_t ObjectReader::integer(std::string_view key) {
  const auto* v = required(key);
  return v == nullptr ? 0 : integer_of(*v);
}

std::optional<std::int64_t> ObjectReader::opt_integer(std::string_view key) {
  const auto* v = optional_value(key);
  if (v == nullptr) return std::nullopt;
  auto i = as_integer(*v);
  if (!i) ok_ = false;
  return i;
}

double ObjectReader::number(std::string_view key) {
  const auto* v = required(key);
  if (v == nullptr) return 0;
  if (!v->is_number()) {
    ok_ = false;
    return 0;
  }
  return v->get<double>();
}

std::optional<double> ObjectReader::opt_number(std::string_view key) {
  const auto* v = optional_value(key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_number()) {
    ok_ = false;
    return std::nullopt;
  }
  return v->get<double>();
}

// An absent key gives the default; a present one, null included, is read as if required
// (null is no text, no boolean, no integer).
std::string ObjectReader::text_or(std::string_view key, std::string_view fallback) {
  const auto* v = find(key);
  return v == nullptr ? std::string(fallback) : text_of(*v);
}

bool ObjectReader::boolean_or(std::string_view key, bool fallback) {
  const auto* v = find(key);
  return v == nullptr ? fallback : boolean_of(*v);
}

std::int64_t ObjectReader::integer_or(std::string_view key, std::int64_t fallback) {
  const auto* v = find(key);
  return v == nullptr ? fallback : integer_of(*v);
}

std::optional<std::optional<std::string>> ObjectReader::text_or_null(std::string_view key) {
  const auto* v = find(key);
  if (v == nullptr) return std::nullopt;
  if (v->is_null()) return std::optional<std::string>();
  if (!v->is_string()) {
    ok_ = false;
    return std::nullopt;
  }
  return std::optional<std::string>(*v->get_ptr<const std::string*>());
}

const nlohmann::json* ObjectReader::list(std::string_view key) {
  const auto* v = find(key);
  if (v == nullptr || !v->is_array()) {
    ok_ = false;
    return nullptr;
  }
  return v;
}

const nlohmann::json* ObjectReader::opt_list(std::string_view key) {
  const auto* v = find(key);
  if (v == nullptr) return nullptr;
  if (!v->is_array()) {
    ok_ = false;
    return nullptr;
  }
  return v;
}

}  // namespace tavrena::strict_json
