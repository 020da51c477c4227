/*
 * Reads the restaurant's profile and changes its phone. Both commands take their path from the
 * session, parse the same response shape into a raw record, and reduce that to the profile the
 * interface gets, so the chat identifier goes no further than the raw record.
 */
#include "restaurant/profile.hpp"

#include "auth/session.hpp"
#include "base/strict_json.hpp"
#include "base/text.hpp"
#include "http/api_client.hpp"
#include "restaurant/text_rules.hpp"

namespace tavrena {

namespace {

// The profile's own keys and the chat identifier beside them.
std::optional<RawProfile> read_raw_profile(const nlohmann::json& value) {
  strict_json::ObjectReader r(value);
  RawProfile raw;
  records::read_fields(r, raw.profile);
  raw.telegram_chat_id = r.opt_text("telegramChatId");
  // Checked once after all reads, since the reader gathers failures from the profile's keys and
  // the chat identifier alike.
  if (!r.ok()) return std::nullopt;
  return raw;
}

}  // namespace

std::optional<RawProfile> read_profile_response(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  auto it = value.find("restaurant");
  if (it == value.end()) return std::nullopt;
  return read_raw_profile(*it);
}

RestaurantProfile profile_from_raw(RawProfile raw) {
  RestaurantProfile p = std::move(raw.profile);
  // A blank identifier counts as not linked, the same as an absent one.
  p.telegram_linked = raw.telegram_chat_id && !text::is_blank(*raw.telegram_chat_id);
  return p;
}

nlohmann::ordered_json to_json(const RestaurantProfile& p) { return records::write_record(p); }

Result<std::string> profile_path(const SessionSlot& session) {
  auto id = session_restaurant_id(session);
  if (!id) return id.error();
  // The identifier is checked before it becomes a path segment.
  if (!is_valid_id(*id)) return ApiError(ApiErrorKind::NotFound);
  return "/api/admin/restaurants/" + *id;
}

Result<RestaurantProfile> settings_profile(ApiClient& api, const SessionSlot& session) {
  auto path = profile_path(session);
  if (!path) return path.error();
  auto fetched = api.get_json<RawProfile>(*path, read_profile_response);
  if (!fetched) return fetched.error();
  return profile_from_raw(std::move(fetched->value));
}

Result<RestaurantProfile> settings_set_phone(ApiClient& api, const SessionSlot& session, std::string_view phone) {
  // Role, path and phone are all checked before the request, in that order, so a user without the
  // role gets that error whatever the phone is.
  if (auto manager = require_manager(session); !manager) return manager.error();
  auto path = profile_path(session);
  if (!path) return path.error();
  if (auto broken = check_restaurant_phone(phone)) return invalid_input(*broken);
  const nlohmann::json body = {{"phone", text::trim(phone)}};
  auto changed = api.send_json<RawProfile>("PATCH", *path, body, read_profile_response);
  if (!changed) return changed.error();
  // The profile comes from the PATCH answer, so no second GET is needed.
  return profile_from_raw(std::move(*changed));
}

}  // namespace tavrena
