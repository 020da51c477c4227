/*
 * Signs a restaurant's user in, restores a stored session and signs out. login and restore_session
 * both go through fetch_current_user, which checks the role and the restaurant, and then hand the
 * user to SessionLife, which fills the slot. Both note the client's epoch before asking the
 * platform and admit nobody if it has moved since, because another login or a sign-out has then
 * taken over. The snapshot and manager helpers read the slot alone and send nothing.
 */
#include "auth/session.hpp"

#include "auth/panel_state.hpp"
#include "base/clock.hpp"
#include "base/log.hpp"
#include "base/records.hpp"
#include "base/strict_json.hpp"
#include "base/text.hpp"
#include "http/api_client.hpp"
#include "desktop/secrets/session_store.hpp"

namespace tavrena {

namespace {

// A store that fails to load and an empty one both answer nullopt, so the expiry is simply left
// out of the user's details.
std::optional<std::string> stored_session_expiry(ApiClient& api) {
  auto loaded = api.sessions().load_stored_session();
  if (!loaded || !loaded->has_value()) return std::nullopt;
  return (*loaded)->expires_at;
}

// The stored session and the cached answers go together, so that answers fetched under the old
// session are not served after it.
void forget_stored_session(ApiClient& api) {
  (void)api.sessions().delete_stored_session();
  api.clear_response_cache();
}

// What a sign-in sends.
struct LoginRequest {
  std::string login;
  std::string password;
  static constexpr auto fields() {
    using R = LoginRequest;
    using records::field;
    return std::tuple{field("login", &R::login), field("password", &R::password)};
  }
};

// Asks the platform to end the session of `cookie_header` (taken from the desk already, so it is
// the only request that carries it); the answer is not waited on for anything.
void post_logout(ApiClient& api, const std::string& cookie_header) {
  auto url = api.api_url("/api/auth/logout?scope=staff");
  if (!url) return;
  http::Request req;
  req.method = "POST";
  req.url = *url;
  req.timeout = api.timeout();
  req.headers = {{"Accept", "application/json"}, {"Cookie", cookie_header}};
  req.body = std::string();
  (void)api.http().perform(req);
}

// Ends a platform session whose cookie could not be kept, so it does not live on unseen.
void logout_orphan(ApiClient& api, const std::string& cookie) { post_logout(api, "qorn_staff=" + cookie); }

}  // namespace

// The outer optional tells whether the answer reads, the inner one whether it names a user: {} and
// {"user": null} give an engaged outer with an empty inner, while [] gives an empty outer.
std::optional<std::optional<SessionUser>> read_me_response(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  auto it = value.find("user");
  if (it == value.end() || it->is_null()) return std::optional<SessionUser>{};
  strict_json::ObjectReader r(*it);
  SessionUser u;
  u.id = r.text("id");
  u.role = r.text("role");
  u.full_name = r.text_or("fullName", "");
  u.phone = r.opt_text("phone");
  // A missing restaurant is not a reading error; fetch_current_user refuses the empty id as
  // NotARestaurant.
  u.restaurant_id = r.opt_text("restaurantId").value_or("");
  if (auto role = r.opt_text("restaurantRole")) {
    // An unknown role such as "OWNER" makes the whole answer unreadable. Only a missing role falls
    // back to "MANAGER".
    if (*role != "MANAGER" && *role != "STAFF") return std::nullopt;
    u.restaurant_role = *role;
  } else {
    // A user without a restaurant role is the restaurant's own account: the platform
    // enforces rights itself, the client shows the manager's screens.
    u.restaurant_role = "MANAGER";
  }
  if (!r.ok()) return std::nullopt;
  return std::optional<SessionUser>{std::move(u)};
}

// Works on a copy of the slot's user, so the result stays whole if the session ends meanwhile.
Result<SessionUser> session_snapshot(const SessionSlot& slot) {
  auto user = slot.get();
  if (!user) return ApiError(ApiErrorKind::NoSession);
  return std::move(*user);
}

Result<std::string> session_restaurant_id(const SessionSlot& slot) {
  auto snap = session_snapshot(slot);
  if (!snap) return snap.error();
  return snap->restaurant_id;
}

Result<SessionUser> require_manager(const SessionSlot& slot) {
  auto snap = session_snapshot(slot);
  // NoSession comes before the role check, so a signed-out caller is not told that the section is
  // for managers.
  if (!snap) return snap.error();
  if (snap->restaurant_role != "MANAGER") return with_message(ApiError(ApiErrorKind::Forbidden), kManagerOnly);
  return snap;
}

Result<SessionInfo> fetch_current_user(ApiClient& api) {
  auto me = api.get_json<std::optional<SessionUser>>("/api/auth/me", read_me_response);
  if (!me) return me.error();
  // The answer read well but names no user, so the stored session is of no more use.
  if (!me->value) {
    forget_stored_session(api);
    return ApiError(ApiErrorKind::NoSession);
  }
  SessionUser user = std::move(*me->value);
  // A blank id counts as none. The account is real but has no place here, so its platform session
  // is ended too, not just forgotten.
  if (user.role != "RESTAURANT_ADMIN" || text::is_blank(user.restaurant_id)) {
    send_logout(api);
    return ApiError(ApiErrorKind::NotARestaurant);
  }
  user.role = "RESTAURANT_ADMIN";
  auto state = api.get_json<PanelState>("/api/restaurant/state", read_state_response);
  // Failing to read the state says nothing against the user, so the session is kept, unlike in the
  // two refusals around it.
  if (!state) return state.error();
  if (state->value.status != "ACTIVE") {
    send_logout(api);
    return ApiError(ApiErrorKind::RestaurantSwitchedOff);
  }
  return SessionInfo{std::move(user), stored_session_expiry(api)};
}

void send_logout(ApiClient& api) {
  if (auto cookie = api.sign_out()) post_logout(api, *cookie);
}

Result<SessionInfo> login(ApiClient& api, SessionLife& life, const std::string& login_text,
                          const std::string& password) {
  const std::string name = text::trim(login_text);
  const auto name_chars = text::count_chars(name);
  const auto password_chars = text::count_chars(password);
  // Limits count characters, not bytes: a login of 64 passes, one of 65 does not, and text that
  // cannot be counted is refused. The password is not trimmed, so its spaces count.
  if (name.empty() || password.empty() || !name_chars || *name_chars > 64 || !password_chars || *password_chars > 128) {
    return invalid_input(kLoginRequired);
  }

  life.end_session(SessionEnd::NewLogin);
  // Read after end_session, which moves the epoch for a new login; an earlier reading would make
  // the comparison at the end fail every time.
  const std::uint64_t epoch = api.epoch();
  // With the old session deleted, the load after the request cannot mistake it for the new one.
  forget_stored_session(api);

  const auto body = records::write_record(LoginRequest{name, password});
  std::optional<std::string> issued_cookie;
  // Gathers every way the request can fail into one result, so that record_outcome is called once
  // for each of them and for success.
  auto answered = [&]() -> Result<bool> {
    auto sent = api.send_request("POST", "/api/auth/login", "application/json", RequestBody::json(body));
    if (!sent) return sent.error();
    for (const auto& header : sent->http.all("set-cookie")) {
      // Cookies that remove the session are passed over, and the last of several counts. The value
      // is used only when the session turns out not to be stored.
      if (auto c = parse_session_cookie(header); c && !c->removes) issued_cookie = c->value;
    }
    if (sent->http.status < 200 || sent->http.status > 299) return api.error_from_response(*sent);
    if (sent->http.body_error) return error_from_transport(*sent->http.body_error);
    auto doc = strict_json::parse(sent->http.body);
    // Checks only that the answer reads; who the user is comes from fetch_current_user.
    if (!doc || !read_me_response(*doc)) return ApiError(ApiErrorKind::Malformed);
    return true;
  }();
  api.record_outcome(answered ? std::nullopt : std::optional<ApiError>(answered.error()));
  if (!answered) return answered.error();

  // Nothing in this function stores the cookie, so this load confirms that sending the request
  // did.
  auto stored = api.sessions().load_stored_session();
  if (!stored || !stored->has_value()) {
    // Without a session cookie the answer itself was wrong; with one, the desktop could not keep it.
    if (!issued_cookie) return ApiError(ApiErrorKind::Malformed);
    logger("auth")->warn("the session could not be kept: the credential store is unavailable");
    logout_orphan(api, *issued_cookie);
    return ApiError(ApiErrorKind::KeyringUnavailable);
  }

  auto info = fetch_current_user(api);
  if (!info) return info.error();
  if (api.epoch() != epoch) return ApiError(ApiErrorKind::NoSession);
  life.start_session(info->user);
  return info;
}

Result<std::optional<SessionInfo>> restore_session(ApiClient& api, SessionLife& life) {
  const std::uint64_t epoch = api.epoch();
  auto stored = api.sessions().reload_stored_session();
  // An unreadable store is an error; an empty one is a normal answer without a session.
  if (!stored) return ApiError(ApiErrorKind::NoSession);
  if (!stored->has_value()) return std::optional<SessionInfo>{};
  if (const auto& expires_at = (*stored)->expires_at) {
    auto at = clock::parse_rfc3339(*expires_at);
    // An expiry equal to the present moment is already over. A time that does not parse is left
    // for the platform to judge.
    if (at && *at <= clock::now()) {
      forget_stored_session(api);
      return std::optional<SessionInfo>{};
    }
  }
  auto info = fetch_current_user(api);
  if (!info) {
    const auto kind = info.error().kind;
    // Only these two kinds mean that the session is dead. Other errors are passed on without
    // deleting it here, so a lost connection does not cost the user the sign-in.
    if (kind == ApiErrorKind::Unauthorized || kind == ApiErrorKind::NoSession) {
      forget_stored_session(api);
      return std::optional<SessionInfo>{};
    }
    return info.error();
  }
  if (api.epoch() != epoch) return std::optional<SessionInfo>{};
  life.start_session(info->user);
  return std::optional<SessionInfo>{std::move(*info)};
}

// Answers the user without touching the slot or starting a session.
Result<SessionInfo> get_current_user(ApiClient& api) { return fetch_current_user(api); }

void logout(ApiClient& api, SessionLife& life) {
  // The session is taken from every request first: reads the screens or the live tasks begin
  // while the sign-out is on its way go nowhere, so no late 401 tells it as the platform's.
  const auto cookie = api.sign_out();
  // The desk is cleared before the request goes out, so a slow platform does not delay it.
  life.end_session(SessionEnd::Logout);
  if (cookie) post_logout(api, *cookie);
}

}  // namespace tavrena
