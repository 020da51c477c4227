// The restaurant's profile as the platform keeps it, and the one value the restaurant edits
// itself: its phone. The Telegram chat identifier of the platform's record stays here; the
// interface only learns whether a chat is linked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/records.hpp"

#include "base/errors.hpp"

namespace tavrena {

class ApiClient;
class SessionSlot;

struct RestaurantProfile {
  std::string id;
  std::string name;
  std::optional<std::string> phone;
  std::optional<std::string> address;
  std::optional<std::string> description;
  std::optional<std::string> working_hours;
  std::optional<std::string> delivery_time;
  std::optional<std::int64_t> delivery_fee;
  std::optional<bool> free_delivery;
  std::optional<std::string> status;
  std::optional<std::string> open_state;
  bool telegram_linked = false;
  bool operator==(const RestaurantProfile&) const = default;
  static constexpr auto fields() {
    using R = RestaurantProfile;
    using records::field;
    return std::tuple{field("id", &R::id),
                      field("name", &R::name),
                      field("phone", &R::phone),
                      field("address", &R::address),
                      field("description", &R::description),
                      field("workingHours", &R::working_hours),
                      field("deliveryTime", &R::delivery_time),
                      field("deliveryFee", &R::delivery_fee),
                      field("freeDelivery", &R::free_delivery),
                      field("status", &R::status),
                      field("openState", &R::open_state),
                      records::written_only("telegramLinked", &R::telegram_linked)};
  }
};

// The platform's record: the profile's values with the chat identifier beside them.
struct RawProfile {
  RestaurantProfile profile;
  std::optional<std::string> telegram_chat_id;
};

// {"restaurant": RawProfile}, the body of the GET and of the PATCH.
std::optional<RawProfile> read_profile_response(const nlohmann::json& value);
// The profile with `telegramLinked` set from the chat identifier, which is dropped.
RestaurantProfile profile_from_raw(RawProfile raw);
// All twelve keys in their fixed order, absent values as null.
nlohmann::ordered_json to_json(const RestaurantProfile& p);

// "/api/admin/restaurants/<id>" of the signed-in user's restaurant: `noSession`, or
// `notFound` without a message for an identifier that breaks the identifier rule.
Result<std::string> profile_path(const SessionSlot& session);

// The commands.
Result<RestaurantProfile> settings_profile(ApiClient& api, const SessionSlot& session);
Result<RestaurantProfile> settings_set_phone(ApiClient& api, const SessionSlot& session, std::string_view phone);

}  // namespace tavrena
