// The menu's records as the platform answers them and as the interface receives them: dishes
// with their change proposal, the restaurant's own sections, the platform's categories, the
// delete result and the stored photo.
//
// Readers take one JSON value of the platform's answer and give the record, or nothing when
// any rule breaks (the whole answer is then unreadable). Writers give every key of a record,
// in its fixed order, absent values as null.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/records.hpp"

namespace tavrena::menu {

// A change proposed for a dish, carried in MenuFood::revision. Apart from id and status each
// member is optional, so a proposal without a price stays distinct from one with price 0.
struct FoodRevision {
  std::string id;
  std::string status;
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::string> image;
  std::optional<std::int64_t> price;
  std::optional<std::string> food_category_id;
  std::optional<std::string> submitted_at;
  std::optional<std::string> reviewed_at;
  std::optional<std::string> rejection_reason;
  bool operator==(const FoodRevision&) const = default;
  static constexpr auto fields() {
    using R = FoodRevision;
    using records::field, records::required;
    // Reader and writer share this table of JSON key and member. A member left out of it is
    // neither read nor written, and the order of the entries is the order of the written keys.
    return std::tuple{required("id", &R::id),
                      required("status", &R::status),
                      field("name", &R::name),
                      field("description", &R::description),
                      field("image", &R::image),
                      field("price", &R::price),
                      field("foodCategoryId", &R::food_category_id),
                      field("submittedAt", &R::submitted_at),
                      field("reviewedAt", &R::reviewed_at),
                      field("rejectionReason", &R::rejection_reason)};
  }
};

// One dish of the menu. The category members are independent optionals under separate keys, so
// code that uses one cannot take the others as given.
struct MenuFood {
  std::string id;
  std::optional<std::string> category_id;
  std::optional<std::string> food_category_id;
  std::optional<std::string> food_category_name;
  std::string name;
  // A plain string listed with field(), not required(): it cannot show absence, so a dish without
  // a description is not told from one whose description is empty. FoodRevision keeps that
  // difference with an optional.
  std::string description;
  std::optional<std::string> image;
  // The key is required, so a dish read from an answer had a price; this 0 only gives a defined
  // value to a MenuFood made in code.
  std::int64_t price = 0;
  std::optional<std::int64_t> preparation_time_minutes;
  bool is_active = false;
  bool is_available = false;
  // Held as plain text: the type does not limit it to a list of known states.
  std::string approval_status;
  std::optional<std::string> rejection_reason;
  std::optional<std::string> approved_at;
  // Held by value, so FoodRevision has to be fully defined above this struct. Its fields follow
  // its own table, nested under the "revision" key.
  std::optional<FoodRevision> revision;
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;
  // Compares every member, the nested revision included, so a member added later takes part
  // without further work.
  bool operator==(const MenuFood&) const = default;
  static constexpr auto fields() {
    using R = MenuFood;
    using records::field, records::required;
    return std::tuple{required("id", &R::id),
                      field("categoryId", &R::category_id),
                      field("foodCategoryId", &R::food_category_id),
                      field("foodCategoryName", &R::food_category_name),
                      required("name", &R::name),
                      field("description", &R::description),
                      field("image", &R::image),
                      required("price", &R::price),
                      field("preparationTimeMinutes", &R::preparation_time_minutes),
                      required("isActive", &R::is_active),
                      required("isAvailable", &R::is_available),
                      required("approvalStatus", &R::approval_status),
                      field("rejectionReason", &R::rejection_reason),
                      field("approvedAt", &R::approved_at),
                      field("revision", &R::revision),
                      field("createdAt", &R::created_at),
                      field("updatedAt", &R::updated_at)};
  }
};

// The restaurant's own grouping of its menu (the platform calls it a category).
struct MenuSection {
  std::string id;
  std::string name;
  // Its key is listed with field(), not required(), so this initializer matters: it is what a
  // section holds before any sortOrder is read. The same goes for is_active, which starts as true
  // here but as false in MenuFood, where the key is required.
  std::int64_t sort_order = 0;
  bool is_active = true;
  // Optional, so that an unknown count is not taken for a section with 0 dishes.
  std::optional<std::int64_t> food_count;
  bool operator==(const MenuSection&) const = default;
  static constexpr auto fields() {
    using R = MenuSection;
    using records::field, records::required;
    return std::tuple{required("id", &R::id), required("name", &R::name), field("sortOrder", &R::sort_order),
                      field("isActive", &R::is_active), field("foodCount", &R::food_count)};
  }
};

// A platform-wide food category.
struct GlobalCategory {
  std::string id;
  std::string name;
  std::optional<std::string> icon;
  // As in MenuSection, the order and the active flag start from these initializers because their
  // keys are not required.
  std::int64_t sort_order = 0;
  bool is_active = true;
  bool operator==(const GlobalCategory&) const = default;
  static constexpr auto fields() {
    using R = GlobalCategory;
    using records::field, records::required;
    return std::tuple{required("id", &R::id), required("name", &R::name), field("icon", &R::icon),
                      field("sortOrder", &R::sort_order), field("isActive", &R::is_active)};
  }
};

// The whole menu: the platform's `categories` become `sections`, its `foodCategories`
// `globalCategories`.
struct MenuLoad {
  // Only this list is required. The other two are plain vectors with optional keys, so a missing
  // list and an empty one look the same to the caller.
  std::vector<MenuFood> foods;
  std::vector<MenuSection> sections;
  std::vector<GlobalCategory> global_categories;
  static constexpr auto fields() {
    using R = MenuLoad;
    using records::field, records::required;
    // renamed() takes the platform's key first and the interface's key second: sections are read
    // from "categories" and written as "sections". Swapping the two names would make the reader
    // look for a key the platform does not send.
    return std::tuple{required("foods", &R::foods), records::renamed("categories", "sections", &R::sections),
                      records::renamed("foodCategories", "globalCategories", &R::global_categories)};
  }
};

// What the platform says about a deletion. Both members are optional, so a caller has to test each
// before using it.
struct DeleteResult {
  std::optional<std::string> mode;
  std::optional<std::string> message;
  bool operator==(const DeleteResult&) const = default;
  // With the array form the order of the tuple below is also a reading rule: ["a", "b"] gives mode
  // "a" and message "b", so the entries cannot be swapped freely.
  static constexpr bool kArrayForm = true;
  static constexpr auto fields() {
    using R = DeleteResult;
    using records::field, records::required;
    return std::tuple{field("mode", &R::mode), field("message", &R::message)};
  }
};

// A stored photo. The identifier and url are required, while either dimension may be absent and
// then stays distinct from 0.
struct UploadedImage {
  std::string id;
  std::string url;
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> height;
  bool operator==(const UploadedImage&) const = default;
  // Positions count here too: ["a", "/x", 800, 600] gives id "a", url "/x", width 800 and height
  // 600. A new field put anywhere but last would shift the later ones.
  static constexpr bool kArrayForm = true;
  static constexpr auto fields() {
    using R = UploadedImage;
    using records::field, records::required;
    return std::tuple{required("id", &R::id), required("url", &R::url), field("width", &R::width),
                      field("height", &R::height)};
  }
};

// Readers of the platform's answers.
std::optional<MenuFood> read_menu_food(const nlohmann::json& value);
std::optional<MenuSection> read_menu_section(const nlohmann::json& value);
std::optional<GlobalCategory> read_global_category(const nlohmann::json& value);
std::optional<MenuLoad> read_menu_response(const nlohmann::json& value);  // {foods, categories?, foodCategories?}
std::optional<MenuFood> read_food_response(const nlohmann::json& value);  // {food}
std::optional<std::vector<MenuFood>> read_foods_response(const nlohmann::json& value);  // {foods}
std::optional<MenuSection> read_section_response(const nlohmann::json& value);          // {category} or [category]
std::optional<std::vector<MenuSection>> read_sections_response(const nlohmann::json& value);  // {categories}
std::optional<DeleteResult> read_delete_result(const nlohmann::json& value);     // {mode, message} or [mode, message]
// Gives nothing both when the "image" key is missing and when the record under it breaks a rule;
// the caller cannot tell which.
std::optional<UploadedImage> read_upload_response(const nlohmann::json& value);  // {image}

// Writers towards the interface.
nlohmann::ordered_json to_json(const FoodRevision& r);
nlohmann::ordered_json to_json(const MenuFood& f);
nlohmann::ordered_json to_json(const std::vector<MenuFood>& foods);
nlohmann::ordered_json to_json(const MenuSection& s);
nlohmann::ordered_json to_json(const std::vector<MenuSection>& sections);
nlohmann::ordered_json to_json(const GlobalCategory& c);
// Not input for read_menu_response: the output has "sections" and "globalCategories" where that
// reader looks for the platform's names.
nlohmann::ordered_json to_json(const MenuLoad& m);
nlohmann::ordered_json to_json(const DeleteResult& d);
nlohmann::ordered_json to_json(const UploadedImage& i);

}  // namespace tavrena::menu
