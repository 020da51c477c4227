// Sign-in, session restore, the current user, logout and the session helpers.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "auth/session_life.hpp"
#include "auth/session_slot.hpp"
#include "base/errors.hpp"

namespace tavrena {

class ApiClient;

// The signed-in user, as login, restore_session and get_current_user answer.
struct SessionInfo {
  SessionUser user;
  std::optional<std::string> expires_at;
  static constexpr auto fields() {
    using R = SessionInfo;
    using records::field;
    return std::tuple{field("user", &R::user), field("expiresAt", &R::expires_at)};
  }
};

// The "user" of a login or /api/auth/me answer: a user, or none (null or missing).
// nullopt when the answer does not read.
std::optional<std::optional<SessionUser>> read_me_response(const nlohmann::json& value);

inline constexpr std::string_view kManagerOnly = "Bu bo'lim faqat restoran rahbari uchun.";
inline constexpr std::string_view kLoginRequired = "Login va parolni kiriting.";

Result<SessionUser> session_snapshot(const SessionSlot& slot);
Result<std::string> session_restaurant_id(const SessionSlot& slot);
Result<SessionUser> require_manager(const SessionSlot& slot);

// The one place that admits a user: a restaurant administrator of a switched-on restaurant.
Result<SessionInfo> fetch_current_user(ApiClient& api);
// Ends the platform session; never fails. The stored session is deleted in any case.
void send_logout(ApiClient& api);

// The commands.
Result<SessionInfo> login(ApiClient& api, SessionLife& life, const std::string& login, const std::string& password);
Result<std::optional<SessionInfo>> restore_session(ApiClient& api, SessionLife& life);
Result<SessionInfo> get_current_user(ApiClient& api);
void logout(ApiClient& api, SessionLife& life);

}  // namespace tavrena
