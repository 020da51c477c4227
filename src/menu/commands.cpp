/*
 * Maps each menu command's name to the function that carries it out. The names in a row follow the
 * function's parameters after the client and the session, as `foodId` and `patch` do for
 * `update_food`. The `Arg` specialisations tie the two dish records to their readers.
 */
#include "menu/commands.hpp"

#include <chrono>

#include "http/api_client.hpp"
#include "menu/dishes.hpp"
#include "menu/photos.hpp"
#include "menu/sections.hpp"

namespace tavrena::commands {

inline nlohmann::json food_input_example() {
  return {{"name", "Osh"}, {"price", 45000}, {"preparationTimeMinutes", 20}, {"foodCategoryId", "g1"}};
}

// These specialisations must come before `menu_rows`, whose rows use the record types as
// parameters.
template <>
struct Arg<menu::FoodInput> : RecordArg<menu::FoodInput, "FoodInput", menu::read_food_input, food_input_example> {};

template <>
struct Arg<menu::FoodPatch> : RecordArg<menu::FoodPatch, "FoodPatch", menu::read_food_patch, empty_record> {};

namespace {
constexpr auto A = Mode::Async;
}  // namespace

Rows menu_rows() {
  return {
      row("menu_load", A, {}, menu::load_menu),
      row("menu_create", A, {"input"}, menu::create_food),
      row("menu_update", A, {"foodId", "patch"}, menu::update_food),
      row("menu_delete", A, {"foodId"}, menu::delete_food),
      row("menu_set_availability", A, {"foodIds", "isAvailable"}, menu::set_food_availability),
      row("menu_upload_image", A, {"image", "thumb"},
          [](ApiClient& api, const SessionSlot& session, const Bytes& image, const Bytes& thumb) {
            // The photo command needs an adapter: it unwraps the two byte arguments and reads the
            // clock, which the upload function takes as a parameter.
            return menu::upload_menu_image(api, session, image.data, thumb.data, std::chrono::system_clock::now());
          }),
      row("menu_image", A, {"src", "thumb"}, menu::fetch_menu_image),
      row("menu_sections", A, {}, menu::list_sections),
      row("menu_section_create", A, {"name"}, menu::create_section),
      row("menu_section_update", A, {"sectionId", "name", "isActive"}, menu::update_section),
      row("menu_section_delete", A, {"sectionId"}, menu::delete_section),
      row("menu_sections_order", A, {"ids"}, menu::order_sections),
  };
}

}  // namespace tavrena::commands
