#include "addons/commands.hpp"

#include "addons/editor.hpp"
#include "base/strict_json.hpp"
#include "http/api_client.hpp"

namespace tavrena::commands {

namespace {
using enum ArgType;
using enum Obj;
constexpr auto A = Mode::Async;

const SessionSlot& session(const Call& c) { return c.get<SessionSlot>(); }

// The configuration comes as an object, or as an array holding its groups.
bool object_or_array(const nlohmann::json& v) { return v.is_object() || v.is_array(); }
}  // namespace

Rows addons_rows() {
  return {
      {"addons_load",
       A,
       {req("foodId", Text)},
       {State},
       [](Call& c) -> Outcome {
         return answer_with(addons::load_addons(c.get<ApiClient>(), session(c), c.text("foodId")));
       }},
      {"addons_save",
       A,
       {req("foodId", Text), checked("config", "AddOnConfig", object_or_array), req("baseVersion", Whole),
        req("submit", Bool)},
       {State},
       [](Call& c) -> Outcome {
         auto config = addons::read_config(c.raw("config"));
         if (!config) return refuse_argument(c, "config");
         const auto base_version = *strict_json::as_integer(c.raw("baseVersion"));
         return answer_with(addons::save_addons(c.get<ApiClient>(), session(c), c.text("foodId"), *config, base_version,
                                                c.boolean("submit")));
       }},
      {"addons_withdraw",
       A,
       {req("foodId", Text)},
       {State},
       [](Call& c) -> Outcome {
         return answer_with(addons::withdraw_addons(c.get<ApiClient>(), session(c), c.text("foodId")));
       }},
      {"addons_set_option_availability",
       A,
       {req("optionId", Text), req("isAvailable", Bool)},
       {State},
       [](Call& c) -> Outcome {
         return answer_with(addons::set_option_availability(c.get<ApiClient>(), session(c), c.text("optionId"),
                                                            c.boolean("isAvailable")));
       }},
  };
}

}  // namespace tavrena::commands
