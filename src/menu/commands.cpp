#include "menu/commands.hpp"

#include <chrono>
#include <string>
#include <vector>

#include "http/api_client.hpp"
#include "menu/dishes.hpp"
#include "menu/photos.hpp"
#include "menu/sections.hpp"

namespace tavrena::commands {

namespace {
using enum ArgType;
using enum Obj;
constexpr auto A = Mode::Async;

Outcome answer_null(const Status<>& done) {
  if (!done) return done.error();
  return nlohmann::ordered_json(nullptr);
}

std::vector<std::string> texts(const nlohmann::json& list) { return list.get<std::vector<std::string>>(); }

// A byte list, already checked to hold whole numbers from 0 to 255.
std::string bytes(const nlohmann::json& list) {
  std::string out;
  out.reserve(list.size());
  for (const auto& b : list) out.push_back(static_cast<char>(b.get<int>()));
  return out;
}

const SessionSlot& session(const Call& c) { return c.get<SessionSlot>(); }
}  // namespace

Rows menu_rows() {
  return {
      {"menu_load",
       A,
       {},
       {State},
       [](Call& c) -> Outcome { return answer_with(menu::load_menu(c.get<ApiClient>(), session(c))); }},
      {"menu_create",
       A,
       {rec("input", "FoodInput")},
       {State},
       [](Call& c) -> Outcome {
         auto input = menu::read_food_input(c.raw("input"));
         if (!input) return refuse_argument(c, "input");
         return answer_with(menu::create_food(c.get<ApiClient>(), session(c), *input));
       }},
      {"menu_update",
       A,
       {req("foodId", Text), rec("patch", "FoodPatch")},
       {State},
       [](Call& c) -> Outcome {
         auto patch = menu::read_food_patch(c.raw("patch"));
         if (!patch) return refuse_argument(c, "patch");
         return answer_with(menu::update_food(c.get<ApiClient>(), session(c), c.text("foodId"), *patch));
       }},
      {"menu_delete",
       A,
       {req("foodId", Text)},
       {State},
       [](Call& c) -> Outcome {
         return answer_with(menu::delete_food(c.get<ApiClient>(), session(c), c.text("foodId")));
       }},
      {"menu_set_availability",
       A,
       {req("foodIds", TextList), req("isAvailable", Bool)},
       {State},
       [](Call& c) -> Outcome {
         return answer_with(menu::set_food_availability(c.get<ApiClient>(), session(c), texts(c.raw("foodIds")),
                                                        c.boolean("isAvailable")));
       }},
      {"menu_upload_image",
       A,
       {req("image", ByteList), req("thumb", ByteList)},
       {State},
       [](Call& c) -> Outcome {
         return answer_with(menu::upload_menu_image(c.get<ApiClient>(), session(c), bytes(c.raw("image")),
                                                    bytes(c.raw("thumb")), std::chrono::system_clock::now()));
       }},
      {"menu_image",
       A,
       {req("src", Text), req("thumb", Bool)},
       {State},
       [](Call& c) -> Outcome {
         auto url = menu::fetch_menu_image(c.get<ApiClient>(), session(c), c.get<ImageCache>(), c.text("src"),
                                           c.boolean("thumb"));
         if (!url) return url.error();
         return nlohmann::ordered_json(std::move(*url));
       }},
      {"menu_sections",
       A,
       {},
       {State},
       [](Call& c) -> Outcome { return answer_with(menu::list_sections(c.get<ApiClient>(), session(c))); }},
      {"menu_section_create",
       A,
       {req("name", Text)},
       {State},
       [](Call& c) -> Outcome {
         return answer_with(menu::create_section(c.get<ApiClient>(), session(c), c.text("name")));
       }},
      {"menu_section_update",
       A,
       {req("sectionId", Text), opt("name", Text), opt("isActive", Bool)},
       {State},
       [](Call& c) -> Outcome {
         return answer_null(menu::update_section(c.get<ApiClient>(), session(c), c.text("sectionId"),
                                                 c.opt_text("name"), c.opt_boolean("isActive")));
       }},
      {"menu_section_delete",
       A,
       {req("sectionId", Text)},
       {State},
       [](Call& c) -> Outcome {
         return answer_null(menu::delete_section(c.get<ApiClient>(), session(c), c.text("sectionId")));
       }},
      {"menu_sections_order",
       A,
       {req("ids", TextList)},
       {State},
       [](Call& c) -> Outcome {
         return answer_null(menu::order_sections(c.get<ApiClient>(), session(c), texts(c.raw("ids"))));
       }},
  };
}

}  // namespace tavrena::commands
