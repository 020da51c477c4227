#include "menu/commands.hpp"

namespace tavrena::commands {

namespace {
using enum ArgType;
using enum Obj;
constexpr auto A = Mode::Async;
}  // namespace

Rows menu_rows() {
  return {
      {"menu_load", A, {}, {State}, not_built},
      {"menu_create", A, {rec("input", "FoodInput")}, {State}, not_built},
      {"menu_update", A, {req("foodId", Text), rec("patch", "FoodPatch")}, {State}, not_built},
      {"menu_delete", A, {req("foodId", Text)}, {State}, not_built},
      {"menu_set_availability", A, {req("foodIds", TextList), req("isAvailable", Bool)}, {State}, not_built},
      {"menu_upload_image", A, {req("image", ByteList), req("thumb", ByteList)}, {State}, not_built},
      {"menu_image", A, {req("src", Text), req("thumb", Bool)}, {State}, not_built},
      {"menu_sections", A, {}, {State}, not_built},
      {"menu_section_create", A, {req("name", Text)}, {State}, not_built},
      {"menu_section_update", A, {req("sectionId", Text), opt("name", Text), opt("isActive", Bool)}, {State}, not_built},
      {"menu_section_delete", A, {req("sectionId", Text)}, {State}, not_built},
      {"menu_sections_order", A, {req("ids", TextList)}, {State}, not_built},
      {"addons_load", A, {req("foodId", Text)}, {State}, not_built},
      {"addons_save", A,
       {req("foodId", Text), rec("config", "AddOnConfig"), req("baseVersion", Whole), req("submit", Bool)},
       {State}, not_built},
      {"addons_withdraw", A, {req("foodId", Text)}, {State}, not_built},
      {"addons_set_option_availability", A, {req("optionId", Text), req("isAvailable", Bool)}, {State}, not_built},
  };
}

}  // namespace tavrena::commands
