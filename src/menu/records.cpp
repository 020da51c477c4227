#include "menu/records.hpp"

#include <array>
#include <string_view>

#include "base/strict_json.hpp"

namespace tavrena::menu {

namespace {

using strict_json::ObjectReader;
using Out = nlohmann::ordered_json;

template <class T>
Out or_null(const std::optional<T>& v) {
  return v ? Out(*v) : Out(nullptr);
}

// Every element of a JSON array read as one record; nothing when one does not read.
template <class T, class Read>
std::optional<std::vector<T>> read_each(const nlohmann::json* list, Read read) {
  std::vector<T> out;
  if (list == nullptr) return out;
  out.reserve(list->size());
  for (const auto& element : *list) {
    auto record = read(element);
    if (!record) return std::nullopt;
    out.push_back(std::move(*record));
  }
  return out;
}

template <class T>
Out each_to_json(const std::vector<T>& records) {
  Out out = Out::array();
  for (const auto& r : records) out.push_back(to_json(r));
  return out;
}

std::optional<FoodRevision> read_revision(const nlohmann::json& value) {
  ObjectReader r(value);
  FoodRevision v;
  v.id = r.text("id");
  v.status = r.text("status");
  v.name = r.opt_text("name");
  v.description = r.opt_text("description");
  v.image = r.opt_text("image");
  v.price = r.opt_integer("price");
  v.food_category_id = r.opt_text("foodCategoryId");
  v.submitted_at = r.opt_text("submittedAt");
  v.reviewed_at = r.opt_text("reviewedAt");
  v.rejection_reason = r.opt_text("rejectionReason");
  if (!r.ok()) return std::nullopt;
  return v;
}

}  // namespace

std::optional<MenuFood> read_menu_food(const nlohmann::json& value) {
  ObjectReader r(value);
  MenuFood f;
  f.id = r.text("id");
  f.category_id = r.opt_text("categoryId");
  f.food_category_id = r.opt_text("foodCategoryId");
  f.food_category_name = r.opt_text("foodCategoryName");
  f.name = r.text("name");
  f.description = r.text_or("description", "");
  f.image = r.opt_text("image");
  f.price = r.integer("price");
  f.preparation_time_minutes = r.opt_integer("preparationTimeMinutes");
  f.is_active = r.boolean("isActive");
  f.is_available = r.boolean("isAvailable");
  f.approval_status = r.text("approvalStatus");
  f.rejection_reason = r.opt_text("rejectionReason");
  f.approved_at = r.opt_text("approvedAt");
  if (const auto* revision = r.raw("revision")) {
    f.revision = read_revision(*revision);
    if (!f.revision) r.fail();
  }
  f.created_at = r.opt_text("createdAt");
  f.updated_at = r.opt_text("updatedAt");
  if (!r.ok()) return std::nullopt;
  return f;
}

std::optional<MenuSection> read_menu_section(const nlohmann::json& value) {
  ObjectReader r(value);
  MenuSection s;
  s.id = r.text("id");
  s.name = r.text("name");
  s.sort_order = r.integer_or("sortOrder", 0);
  s.is_active = r.boolean_or("isActive", true);
  s.food_count = r.opt_integer("foodCount");
  if (!r.ok()) return std::nullopt;
  return s;
}

std::optional<GlobalCategory> read_global_category(const nlohmann::json& value) {
  ObjectReader r(value);
  GlobalCategory c;
  c.id = r.text("id");
  c.name = r.text("name");
  c.icon = r.opt_text("icon");
  c.sort_order = r.integer_or("sortOrder", 0);
  c.is_active = r.boolean_or("isActive", true);
  if (!r.ok()) return std::nullopt;
  return c;
}

std::optional<MenuLoad> read_menu_response(const nlohmann::json& value) {
  ObjectReader r(value);
  const auto* foods = r.list("foods");
  const auto* sections = r.opt_list("categories");
  const auto* categories = r.opt_list("foodCategories");
  if (!r.ok()) return std::nullopt;
  auto read_foods = read_each<MenuFood>(foods, read_menu_food);
  auto read_sections = read_each<MenuSection>(sections, read_menu_section);
  auto read_categories = read_each<GlobalCategory>(categories, read_global_category);
  if (!read_foods || !read_sections || !read_categories) return std::nullopt;
  return MenuLoad{std::move(*read_foods), std::move(*read_sections), std::move(*read_categories)};
}

std::optional<MenuFood> read_food_response(const nlohmann::json& value) {
  ObjectReader r(value);
  const auto* food = r.raw("food");
  if (food == nullptr || !r.ok()) return std::nullopt;
  return read_menu_food(*food);
}

std::optional<std::vector<MenuFood>> read_foods_response(const nlohmann::json& value) {
  ObjectReader r(value);
  const auto* foods = r.list("foods");
  if (!r.ok()) return std::nullopt;
  return read_each<MenuFood>(foods, read_menu_food);
}

std::optional<MenuSection> read_section_response(const nlohmann::json& value) {
  static constexpr std::array<std::string_view, 1> kFields = {"category"};
  ObjectReader r(value, kFields);
  const auto* section = r.raw("category");
  if (section == nullptr || !r.ok()) return std::nullopt;
  return read_menu_section(*section);
}

std::optional<std::vector<MenuSection>> read_sections_response(const nlohmann::json& value) {
  ObjectReader r(value);
  const auto* sections = r.list("categories");
  if (!r.ok()) return std::nullopt;
  return read_each<MenuSection>(sections, read_menu_section);
}

std::optional<DeleteResult> read_delete_result(const nlohmann::json& value) {
  static constexpr std::array<std::string_view, 2> kFields = {"mode", "message"};
  ObjectReader r(value, kFields);
  DeleteResult d;
  d.mode = r.opt_text("mode");
  d.message = r.opt_text("message");
  if (!r.ok()) return std::nullopt;
  return d;
}

std::optional<UploadedImage> read_upload_response(const nlohmann::json& value) {
  static constexpr std::array<std::string_view, 4> kFields = {"id", "url", "width", "height"};
  ObjectReader outer(value);
  const auto* image = outer.raw("image");
  if (image == nullptr || !outer.ok()) return std::nullopt;
  ObjectReader r(*image, kFields);
  UploadedImage i;
  i.id = r.text("id");
  i.url = r.text("url");
  i.width = r.opt_integer("width");
  i.height = r.opt_integer("height");
  if (!r.ok()) return std::nullopt;
  return i;
}

Out to_json(const FoodRevision& v) {
  Out o;
  o["id"] = v.id;
  o["status"] = v.status;
  o["name"] = or_null(v.name);
  o["description"] = or_null(v.description);
  o["image"] = or_null(v.image);
  o["price"] = or_null(v.price);
  o["foodCategoryId"] = or_null(v.food_category_id);
  o["submittedAt"] = or_null(v.submitted_at);
  o["reviewedAt"] = or_null(v.reviewed_at);
  o["rejectionReason"] = or_null(v.rejection_reason);
  return o;
}

Out to_json(const MenuFood& f) {
  Out o;
  o["id"] = f.id;
  o["categoryId"] = or_null(f.category_id);
  o["foodCategoryId"] = or_null(f.food_category_id);
  o["foodCategoryName"] = or_null(f.food_category_name);
  o["name"] = f.name;
  o["description"] = f.description;
  o["image"] = or_null(f.image);
  o["price"] = f.price;
  o["preparationTimeMinutes"] = or_null(f.preparation_time_minutes);
  o["isActive"] = f.is_active;
  o["isAvailable"] = f.is_available;
  o["approvalStatus"] = f.approval_status;
  o["rejectionReason"] = or_null(f.rejection_reason);
  o["approvedAt"] = or_null(f.approved_at);
  o["revision"] = f.revision ? to_json(*f.revision) : Out(nullptr);
  o["createdAt"] = or_null(f.created_at);
  o["updatedAt"] = or_null(f.updated_at);
  return o;
}

Out to_json(const std::vector<MenuFood>& foods) { return each_to_json(foods); }

Out to_json(const MenuSection& s) {
  Out o;
  o["id"] = s.id;
  o["name"] = s.name;
  o["sortOrder"] = s.sort_order;
  o["isActive"] = s.is_active;
  o["foodCount"] = or_null(s.food_count);
  return o;
}

Out to_json(const std::vector<MenuSection>& sections) { return each_to_json(sections); }

Out to_json(const GlobalCategory& c) {
  Out o;
  o["id"] = c.id;
  o["name"] = c.name;
  o["icon"] = or_null(c.icon);
  o["sortOrder"] = c.sort_order;
  o["isActive"] = c.is_active;
  return o;
}

Out to_json(const MenuLoad& m) {
  Out o;
  o["foods"] = each_to_json(m.foods);
  o["sections"] = each_to_json(m.sections);
  o["globalCategories"] = each_to_json(m.global_categories);
  return o;
}

Out to_json(const DeleteResult& d) {
  Out o;
  o["mode"] = or_null(d.mode);
  o["message"] = or_null(d.message);
  return o;
}

Out to_json(const UploadedImage& i) {
  Out o;
  o["id"] = i.id;
  o["url"] = i.url;
  o["width"] = or_null(i.width);
  o["height"] = or_null(i.height);
  return o;
}

}  // namespace tavrena::menu
