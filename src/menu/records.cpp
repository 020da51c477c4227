/*
 * Turns the platform's JSON into typed records and the records back into JSON. The functions hold
 * no rules of their own: they pass the value to the templates of base/records.hpp, which work from
 * the fields() table of the type. An answer that wraps its payload under a key is read through a
 * small envelope struct private to this file, and the caller gets only the payload. Nothing is
 * kept between calls.
 */
#include "menu/records.hpp"

namespace tavrena::menu {

namespace {

// The answers that carry one record or one list under a key.
struct FoodEnvelope {
  MenuFood food;
  static constexpr auto fields() { return std::tuple{records::required("food", &FoodEnvelope::food)}; }
};

struct FoodsEnvelope {
  std::vector<MenuFood> foods;
  static constexpr auto fields() { return std::tuple{records::required("foods", &FoodsEnvelope::foods)}; }
};

// kArrayForm lets the field arrive by position too: [{...}] reads like {"category": {...}}. The
// other envelopes here do not declare it.
struct SectionEnvelope {
  MenuSection category;
  static constexpr bool kArrayForm = true;
  static constexpr auto fields() { return std::tuple{records::required("category", &SectionEnvelope::category)}; }
};

struct SectionsEnvelope {
  std::vector<MenuSection> categories;
  static constexpr auto fields() { return std::tuple{records::required("categories", &SectionsEnvelope::categories)}; }
};

struct UploadEnvelope {
  UploadedImage image;
  static constexpr auto fields() { return std::tuple{records::required("image", &UploadEnvelope::image)}; }
};

}  // namespace

std::optional<MenuFood> read_menu_food(const nlohmann::json& value) { return records::read_record<MenuFood>(value); }

std::optional<MenuSection> read_menu_section(const nlohmann::json& value) {
  return records::read_record<MenuSection>(value);
}

std::optional<GlobalCategory> read_global_category(const nlohmann::json& value) {
  return records::read_record<GlobalCategory>(value);
}

// MenuLoad is its own envelope, since its fields are the keys of the answer, so read_record is
// enough.
std::optional<MenuLoad> read_menu_response(const nlohmann::json& value) {
  return records::read_record<MenuLoad>(value);
}

// The member pointer names both the envelope to read and the member to hand back, which is why the
// result is a MenuFood and not a FoodEnvelope.
std::optional<MenuFood> read_food_response(const nlohmann::json& value) {
  return records::read_carried(value, &FoodEnvelope::food);
}

std::optional<std::vector<MenuFood>> read_foods_response(const nlohmann::json& value) {
  return records::read_carried(value, &FoodsEnvelope::foods);
}

std::optional<MenuSection> read_section_response(const nlohmann::json& value) {
  return records::read_carried(value, &SectionEnvelope::category);
}

std::optional<std::vector<MenuSection>> read_sections_response(const nlohmann::json& value) {
  return records::read_carried(value, &SectionsEnvelope::categories);
}

std::optional<DeleteResult> read_delete_result(const nlohmann::json& value) {
  return records::read_record<DeleteResult>(value);
}

std::optional<UploadedImage> read_upload_response(const nlohmann::json& value) {
  return records::read_carried(value, &UploadEnvelope::image);
}

// ordered_json keeps keys in the order they are inserted, where plain nlohmann::json would sort
// them by name.
nlohmann::ordered_json to_json(const FoodRevision& v) { return records::write_record(v); }
nlohmann::ordered_json to_json(const MenuFood& f) { return records::write_record(f); }
// A vector has no fields() table, so lists go through write_value instead of write_record.
nlohmann::ordered_json to_json(const std::vector<MenuFood>& foods) { return records::write_value(foods); }
nlohmann::ordered_json to_json(const MenuSection& s) { return records::write_record(s); }
nlohmann::ordered_json to_json(const std::vector<MenuSection>& sections) { return records::write_value(sections); }
nlohmann::ordered_json to_json(const GlobalCategory& c) { return records::write_record(c); }
nlohmann::ordered_json to_json(const MenuLoad& m) { return records::write_record(m); }
nlohmann::ordered_json to_json(const DeleteResult& d) { return records::write_record(d); }
nlohmann::ordered_json to_json(const UploadedImage& i) { return records::write_record(i); }

}  // namespace tavrena::menu
