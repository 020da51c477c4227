// The sample restaurant's menu: its own sections (one hidden), the platform's food categories
// (one no longer offered), Uzbek dishes and the desk's fast food in every moderation and sale
// state, their photos, and add-on groups with proposals in each review state.
#pragma once

#include <filesystem>

#include "menu_routes.hpp"

namespace tavrena::testing::demo {

// Where the generated dish photos lie (assets/dishes): "<media id>.<ext>" and
// "<media id>.thumb.<ext>".
std::filesystem::path dish_photos_folder();

// Puts the menu into the double; a dish whose photo file is missing has no photo.
void seed_menu(MenuRoutes& menu, Clock::time_point now = Clock::now(),
               const std::filesystem::path& photos = dish_photos_folder());

}  // namespace tavrena::testing::demo
