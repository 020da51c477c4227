// The platform's menu as the double keeps it: dishes with their moderation and change
// proposals, the restaurant's own sections, the platform's food categories, stored photos, and
// each dish's add-on groups with their proposal under review.
//
//   GET, POST      /api/admin/restaurants/{r}/menu                 → {foods, categories, foodCategories}, {food}
//   PATCH, DELETE  /api/admin/restaurants/{r}/menu/{id}            → {food}, {mode, message}
//   PATCH          /api/restaurant/menu  {foodIds, isAvailable}     → {foods}
//   GET            /api/media/{id}[?v=thumb]                       → the picture's bytes
//   POST           /api/admin/restaurants/{r}/media (multipart)    → {image: {id, url, width, height}}
//   GET, POST      /api/admin/restaurants/{r}/categories           → {categories}, {category}
//   PATCH, DELETE  /api/admin/restaurants/{r}/categories/{id}      → {category}, 204
//   PUT            /api/admin/restaurants/{r}/categories/order     → {categories}
//   GET, PUT, DELETE /api/admin/restaurants/{r}/menu/{id}/modifiers → the add-on editor
//   PATCH          /api/admin/restaurants/{r}/modifier-options/{id} → {option: {id, isAvailable}}
//
// A change of a live dish's name, description, photo, price or category waits for review as
// the dish's revision; the rest applies at once. Every operation is safe from any thread.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform_double.hpp"

namespace tavrena::testing {

class RouteTable;
struct Call;
struct Answer;

// A stored picture and its thumbnail.
struct MediaItem {
  std::string bytes;
  std::string content_type;
  std::string thumb_bytes;
  std::string thumb_content_type;
};

class MenuRoutes {
 public:
  // Adds the menu's routes to the table (menu_table.cpp).
  explicit MenuRoutes(RouteTable& routes);

  // --- Data -------------------------------------------------------------------------------
  // Dish records as the platform writes them; "id" identifies them. New ones go to the end.
  void put_food(Json food);
  std::optional<Json> food(const std::string& id) const;
  std::vector<Json> foods() const;
  void put_section(Json section);  // {"id","name","sortOrder","isActive"}; the count is computed
  std::vector<Json> sections() const;
  void put_category(Json category);  // a platform food category
  void put_media(const std::string& id, MediaItem item);
  std::optional<MediaItem> media(const std::string& id) const;
  // The add-on state of a dish: {version, published, proposal, lastApprovedAt, lastApprovedByName}.
  void put_addons(const std::string& food_id, Json state);
  Json addons(const std::string& food_id) const;
  // Deleting these dishes archives them (they took part in orders) instead of removing them.
  void archive_on_delete(const std::string& food_id);
  void clear();

  // --- Review by the platform's administration ----------------------------------------------
  // Approves or rejects a new dish, or its pending revision when it is live already.
  bool review_food(const std::string& id, bool approve, const std::string& reason = {});
  // Approves (publishing the proposal, version + 1) or rejects the dish's add-on proposal.
  bool review_addons(const std::string& food_id, bool approve, const std::string& reason = {});

 private:
  Answer menu_get() const;
  Answer menu_create(const Call& r);
  Answer food_patch(const std::string& id, const Call& r);
  Answer food_delete(const std::string& id);
  Answer availability(const Call& r);
  Answer media_get(const std::string& id, bool thumb) const;
  Answer media_upload(const Call& r);
  Answer sections_get() const;
  Answer section_create(const Call& r);
  Answer section_patch(const std::string& id, const Call& r);
  Answer section_delete(const std::string& id);
  Answer sections_order(const Call& r);
  Answer addons_get(const std::string& food_id) const;
  Answer addons_put(const std::string& food_id, const Call& r);
  Answer addons_delete(const std::string& food_id);
  Answer option_patch(const std::string& option_id, const Call& r);

  Json* food_locked(const std::string& id);
  Json section_record_locked(const Json& section) const;
  Json editor_locked(const std::string& food_id) const;
  std::string next_id(const std::string& prefix);

  mutable std::mutex mu_;
  std::vector<Json> foods_;
  std::vector<Json> sections_;
  std::vector<Json> categories_;
  std::map<std::string, MediaItem> media_;
  std::map<std::string, Json> addons_;
  std::set<std::string> archived_on_delete_;
  int counter_ = 0;
};

}  // namespace tavrena::testing
